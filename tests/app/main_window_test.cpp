#include "build_settings.h"
#include "command.h"
#include "form_placement.h"
#include "ini_file.h"
#include "window_fixture.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>

namespace halvorin::test {
namespace {

TEST_F(WindowTest, FirstStartGivesTheDefaults) {
    TVoyagermain& w = open();
    EXPECT_EQ(w.windowTitle(), "Halvorin");
    EXPECT_EQ(w.objectName(), "Voyagermain");
    const RunOptions options = w.currentOptions();
    EXPECT_TRUE(options.png);
    EXPECT_FALSE(options.jpg);
    EXPECT_FALSE(options.gif);
    EXPECT_FALSE(options.deleteRaw);
    EXPECT_FALSE(options.stretch);
    EXPECT_FALSE(item("Pause1")->isChecked());
    EXPECT_TRUE(w.lastdir().isEmpty());
    EXPECT_EQ(PlacementOf(w), (Placement{862, 926, 332, 155}));
    EXPECT_EQ(paths.settingsFile, appFolder() + "halvorin.ini");
}

TEST_F(WindowTest, CreationMovesTheSettingsFileAndLoadsIt) {
    QDir().mkpath(makerFolder());
    WriteText(ToStd(makerFolder() + "halvorin.ini"), "[Voyagermain]\nWidth=5000\nLeft=-200\n"
                                                     "[einstellungen]\n"
                                                     "png=yes\nJPG=0x1\nHelligkeit=1\n"
                                                     "Lastdir=/data/vg\n");
    TVoyagermain& w = open(QRect(0, 0, 1920, 1080));
    EXPECT_FALSE(QFile::exists(makerFolder() + "halvorin.ini"));
    const RunOptions options = w.currentOptions();
    EXPECT_TRUE(options.png); // "yes" is no integer: the design's check mark stays
    EXPECT_TRUE(options.jpg);
    EXPECT_TRUE(options.stretch);
    EXPECT_FALSE(options.gif);
    // Written before the 16-bit and percentile options existed: both off.
    EXPECT_FALSE(options.png16);
    EXPECT_EQ(options.stretchMode, StretchMode::MinMax);
    EXPECT_TRUE(item("Perzentilstrecken")->isEnabled());
    EXPECT_EQ(w.lastdir(), "/data/vg");
    // Narrowed and moved up until the whole frame is on the screen.
    EXPECT_EQ(PlacementOf(w), (Placement{1920 - 16, 926, 0, 1080 - 926 - 48}));
}

// The design's placement is taller than a 1366 x 768 screen with a panel: the whole window,
// frame and status bar included, must still be on it.
TEST_F(WindowTest, FirstStartOnASmallScreenPutsTheWholeWindowOnIt) {
    const QRect available(0, 28, 1366, 740); // a panel along the top
    TVoyagermain& w = open(available);
    const Placement p = PlacementOf(w);
    const QRect outer(p.left, p.top, p.width + kFrameAllowance.left() + kFrameAllowance.right(),
                      p.height + kFrameAllowance.top() + kFrameAllowance.bottom());
    EXPECT_TRUE(available.contains(outer))
        << p.width << "x" << p.height << "+" << p.left << "+" << p.top;
    EXPECT_EQ(p.width, 862);
    EXPECT_EQ(p.left, 332);
    EXPECT_EQ(p.top, 28);
}

TEST_F(WindowTest, StartUpRemovesAStaleRunScriptFromTheSettingsFolder) {
    QDir().mkpath(appFolder());
    WriteText(ToStd(appFolder() + "run.sh"), "#!/bin/sh\n");
    open();
    EXPECT_FALSE(QFile::exists(appFolder() + "run.sh"));
}

// The menu bar's items in order, separators left out.
QList<QAction*> ItemsOf(const QMenu* menu) {
    QList<QAction*> items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) items << action;
    return items;
}

// The menu as the program has it: captions with their accelerators, shortcuts, check marks
// and handlers. A conversion item is named by its command's id and has no handler of its
// own: it runs its command.
TEST_F(WindowTest, MenuTreeIsTheProgramsMenu) {
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* handler; // "" for a conversion item
        bool checkable;
        bool checked;
    };
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<Item> items;
    };
    const auto product = [](const char* id, const char* caption) {
        return Item{id, caption, "", "", false, false};
    };
    const std::vector<Menu> expected = {
        {"Datei1",
         "&Datei",
         {product("auto", "Alles &erkennen"),
          product("generic", "A&ndere Missionen (PDS3, PDS4, VICAR, ISIS, FITS)"),
          {"Konvertierenabbrchen1", "Konvertieren &abbrechen", "Ctrl+Q",
           "Konvertierenabbrchen1Click", false, false},
          {"Pause1", "&Pause", "Ctrl+P", "Pause1Click", true, false},
          {"Beenden1", "&Beenden", "Alt+F4", "Beenden1Click", false, false},
          {"BildindieZiwschenablagekopieren1", "Bild in die Zwischenablage &kopieren", "",
           "BildindieZiwschenablagekopieren1Click", false, false},
          {"Fehlerliste1", "&Fehlerliste anzeigen", "", "Fehlerliste1Click", false, false}}},
        {"KleineKrper1", "&Kleine Körper", {product("giotto", "&Giotto")}},
        {"Venus1",
         "&Venus /Merkur",
         {product("mariner10", "Mariner &10"), product("magellan", "Mage&llan"),
          product("messenger", "&Messenger")}},
        {"Viking1",
         "&Mars",
         {product("viking-orbiter-pass1", "&Batch Viking  Orbiter Pass 1"),
          product("mariner9-raw", "&Mariner 9 Rohdaten"),
          product("mariner9-pds", "Mariner 9 &PDS Daten"), product("viking-dtm", "&DTM Viking"),
          product("viking-orbiter-pass2", "Viking &Orbiter 2 Pass"),
          product("viking-lander", "Viking &Lander RAW"),
          product("viking-lander-colour", "Viking Lander &Farbfotos"),
          product("pathfinder", "Pathfinder &Raw"), product("mgs", "M&GS RAW")}},
        {"uerePlaneten1",
         "&Äußere Planeten",
         {product("voyager-pass1", "&Batch Voyager Pass 1"),
          product("voyager-pass2", "&Voyager Pass 2"), product("galileo", "&Galileo"),
          product("cassini", "&Cassini RAW"), product("voyager-cleaned", "Voyager &korrigiert")}},
        {"Ansicht1",
         "A&nsicht",
         {{"Einpassen1", "Ins Fenster &einpassen", "Ctrl+0", "EinpassenClick", true, true},
          {"Vergroessern1", "Ver&größern", "Ctrl++", "VergroessernClick", false, false},
          {"Verkleinern1", "Ver&kleinern", "Ctrl+-", "VerkleinernClick", false, false},
          {"Originalgroesse1", "&Originalgröße", "Ctrl+1", "OriginalgroesseClick", false, false},
          {"BilderdesLaufs1", "Bilder des &Laufs zeigen", "", "BilderdesLaufsClick", false, false},
          {"BildereinesOrdners1", "Bilder eines O&rdners zeigen...", "", "BildereinesOrdnersClick",
           false, false}}},
        {"Einstellungen1",
         "&Einstellungen",
         {{"rohdatenloeschen", "&Rohdaten nach Konvertieren löschen", "", "giffileClick", true,
           false},
          {"pngfile", "&PNG Dateien erzeugen", "", "giffileClick", true, true},
          {"jpgfile", "&JPG Dateien erzeugen", "", "giffileClick", true, false},
          {"giffile", "&GIF Dateien erzeugen", "", "giffileClick", true, false},
          {"Helligkeitstrecken", "&Helligkeit strecken", "", "giffileClick", true, false},
          {"Perzentilstrecken", "Strecken nach Per&zentilen (0,5 % bis 99,5 %)", "", "giffileClick",
           true, false},
          {"png16bit", "&16-Bit-PNG", "", "giffileClick", true, false},
          {"Ausgabeordner1", "&Ausgabeordner...", "", "Ausgabeordner1Click", true, false}}},
        {"Hilfe1",
         "&Hilfe",
         {{"Info1", "&Info", "", "Info1Click", false, false},
          {"WebDoku1", "&Web Doku", "", "WebDoku1Click", false, false},
          {"AufneueVersionprfen1", "Auf neue &Version prüfen", "", "AufneueVersionprfen1Click",
           false, false}}},
    };

    TVoyagermain& w = open();
    const QList<QAction*> menus = w.menuBar()->actions();
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t m = 0; m < expected.size(); ++m) {
        const Menu& want = expected[m];
        QMenu* menu = menus[static_cast<qsizetype>(m)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), want.name);
        EXPECT_EQ(menu->title(), QString::fromUtf8(want.caption));
        const QList<QAction*> items = ItemsOf(menu);
        ASSERT_EQ(items.size(), static_cast<qsizetype>(want.items.size())) << want.name;
        for (std::size_t i = 0; i < want.items.size(); ++i) {
            const Item& wantItem = want.items[i];
            const QAction* action = items[static_cast<qsizetype>(i)];
            SCOPED_TRACE(wantItem.name);
            EXPECT_EQ(action->objectName(), wantItem.name);
            EXPECT_EQ(action->text(), QString::fromUtf8(wantItem.caption));
            EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText),
                      QString::fromUtf8(wantItem.shortcut));
            EXPECT_EQ(action->property("handler").toString(), wantItem.handler);
            EXPECT_EQ(action->isCheckable(), wantItem.checkable);
            EXPECT_EQ(action->isChecked(), wantItem.checked);
        }
    }
}

// The letter after "&" of a caption, lower case; 0 when it has none.
QChar Accelerator(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == u'&' && caption[i + 1] != u'&') return caption[i + 1].toLower();
    return {};
}

// Every menu and item can be reached from the keyboard, and no letter is taken twice in
// the bar or within one menu.
TEST_F(WindowTest, EveryMenuAndItemHasAnAcceleratorOfItsOwn) {
    TVoyagermain& w = open();
    QSet<QChar> bar;
    for (QAction* menuAction : w.menuBar()->actions()) {
        const QChar key = Accelerator(menuAction->text());
        EXPECT_FALSE(key.isNull()) << menuAction->text().toStdString();
        EXPECT_FALSE(bar.contains(key)) << menuAction->text().toStdString();
        bar.insert(key);
        QSet<QChar> letters;
        for (QAction* action : ItemsOf(menuAction->menu())) {
            const QChar letter = Accelerator(action->text());
            EXPECT_FALSE(letter.isNull()) << action->text().toStdString();
            EXPECT_FALSE(letters.contains(letter))
                << action->text().toStdString() << " in " << menuAction->text().toStdString();
            letters.insert(letter);
        }
    }
}

// Items are enabled only where they have something to act on: conversions while no run
// goes, cancel during one, the failure list when it holds something, the clipboard and the
// zoom with a picture on screen.
TEST_F(WindowTest, ItemsAreEnabledOnlyWhenTheyApply) {
    TVoyagermain& w = open();
    for (const Command& command : Commands())
        EXPECT_TRUE(item(command.id.c_str())->isEnabled()) << command.id;
    for (const char* idle :
         {"Konvertierenabbrchen1", "Fehlerliste1", "BildindieZiwschenablagekopieren1",
          "Vergroessern1", "Verkleinern1", "Originalgroesse1"})
        EXPECT_FALSE(item(idle)->isEnabled()) << idle;
    // The others are always there, except the stretch mode, which can only be chosen while
    // the stretch is on.
    const QStringList disabled{
        "Konvertierenabbrchen1", "Fehlerliste1", "BildindieZiwschenablagekopieren1",
        "Vergroessern1",         "Verkleinern1", "Originalgroesse1",
        "Perzentilstrecken"};
    for (const char* menuName : {"Datei1", "Ansicht1", "Einstellungen1", "Hilfe1"})
        for (QAction* action : ItemsOf(w.findChild<QMenu*>(menuName)))
            if (action->property("command").isNull()) {
                EXPECT_EQ(action->isEnabled(), !disabled.contains(action->objectName()))
                    << action->objectName().toStdString();
            }
}

TEST_F(WindowTest, StretchModeFollowsTheStretchAndBothNewOptionsAreSaved) {
    TVoyagermain& w = open();
    QAction* mode = item("Perzentilstrecken");
    EXPECT_FALSE(mode->isEnabled()); // the stretch is off at first start
    item("Helligkeitstrecken")->trigger();
    EXPECT_TRUE(mode->isEnabled());
    mode->trigger();
    item("png16bit")->trigger();
    EXPECT_EQ(w.currentOptions().stretchMode, StretchMode::Percentile);
    EXPECT_TRUE(w.currentOptions().png16);
    // Switching the stretch off keeps the mode chosen for the next time, greyed.
    item("Helligkeitstrecken")->trigger();
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_TRUE(mode->isChecked());
    EXPECT_TRUE(w.close());

    const IniFile ini = IniFile::load(paths.settingsFile);
    EXPECT_EQ(ini.value("Einstellungen", "PNG16"), QString("1"));
    EXPECT_EQ(ini.value("Einstellungen", "Perzentil"), QString("1"));
    EXPECT_EQ(ini.value("Einstellungen", "Helligkeit"), QString("0"));
    window.reset();
    TVoyagermain& again = open();
    EXPECT_TRUE(again.currentOptions().png16);
    EXPECT_EQ(again.currentOptions().stretchMode, StretchMode::Percentile);
    EXPECT_FALSE(item("Perzentilstrecken")->isEnabled());
}

TEST_F(WindowTest, ClosingSavesPlacementThenOptionsWithoutEitherOverwritingTheOther) {
    QDir().mkpath(appFolder());
    WriteText(ToStd(appFolder() + "halvorin.ini"), "[Other]\nkey=value\n");
    TVoyagermain& w = open();
    w.resize(700, 500);
    w.move(40, 50);
    item("jpgfile")->trigger();
    item("pngfile")->trigger();
    item("rohdatenloeschen")->trigger();
    EXPECT_TRUE(w.close());

    const IniFile ini = IniFile::load(paths.settingsFile);
    EXPECT_EQ(ReadPlacement(ini, "Voyagermain", {}), (Placement{700, 500, 40, 50}));
    EXPECT_EQ(ini.value("Einstellungen", "PNG"), QString("0"));
    EXPECT_EQ(ini.value("Einstellungen", "JPG"), QString("1"));
    EXPECT_EQ(ini.value("Einstellungen", "GIF"), QString("0"));
    EXPECT_EQ(ini.value("Einstellungen", "Rohdaten"), QString("1"));
    EXPECT_EQ(ini.value("Einstellungen", "Helligkeit"), QString("0"));
    EXPECT_EQ(ini.value("Einstellungen", "Lastdir"), QString(""));
    EXPECT_EQ(ini.value("Other", "key"), QString("value"));
    EXPECT_TRUE(shell->errors.isEmpty());
    EXPECT_TRUE(w.closingRequested());

    // The next start finds what was saved.
    window.reset();
    TVoyagermain& again = open();
    EXPECT_TRUE(again.currentOptions().jpg);
    EXPECT_FALSE(again.currentOptions().png);
    EXPECT_EQ(PlacementOf(again), (Placement{700, 500, 40, 50}));
}

// Deleting raw data is named in the status bar for as long as it is on: from the stored
// setting at start, and the moment the item is toggled.
TEST_F(WindowTest, TheStatusBarNamesDeletionWhileItIsOn) {
    QDir().mkpath(appFolder());
    WriteText(ToStd(appFolder() + "halvorin.ini"), "[Einstellungen]\nRohdaten=1\n");
    TVoyagermain& w = open();
    auto* note = w.findChild<QLabel*>("RohdatenLoeschenHinweis");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(w.currentOptions().deleteRaw);
    EXPECT_EQ(w.deletionText(), QString::fromUtf8("Rohdaten werden gelöscht"));
    EXPECT_TRUE(note->isVisibleTo(&w));

    item("rohdatenloeschen")->trigger();
    EXPECT_TRUE(w.deletionText().isEmpty());
    EXPECT_FALSE(note->isVisibleTo(&w));
    item("rohdatenloeschen")->trigger();
    EXPECT_EQ(w.deletionText(), QString::fromUtf8("Rohdaten werden gelöscht"));

    // Not a passing message: a menu item's status tip, which replaces those, leaves it.
    w.show();
    w.statusBar()->showMessage(QStringLiteral("Konvertiert Galileo Dateien"));
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(w.statusBar()->isAncestorOf(note));
}

TEST_F(WindowTest, ASettingsFileThatCannotBeWrittenIsReportedOnce) {
    QDir().mkpath(appFolder() + "halvorin.ini"); // a folder where the file belongs
    TVoyagermain& w = open();
    EXPECT_TRUE(w.close());
    ASSERT_EQ(shell->errors.size(), 1);
    EXPECT_TRUE(shell->errors.front().contains("halvorin.ini"));
}

TEST_F(WindowTest, WebDocumentationOpensTheBuildsAddress) {
    open();
    item("WebDoku1")->trigger();
    ASSERT_EQ(shell->openedUrls.size(), 1u);
    EXPECT_EQ(shell->openedUrls.front(), QUrl(QString::fromUtf8(build::kDocUrl)));
    EXPECT_TRUE(shell->errors.isEmpty());
}

// Without a browser the address is given in a message, to copy.
TEST_F(WindowTest, AnAddressThatCannotBeOpenedIsShownToCopy) {
    shell->urlsOpen = false;
    open();
    item("WebDoku1")->trigger();
    ASSERT_EQ(shell->errors.size(), 1);
    EXPECT_TRUE(shell->errors.front().contains(QString::fromUtf8(build::kDocUrl)))
        << shell->errors.front().toStdString();
}

TEST_F(WindowTest, BeendenClosesTheWindow) {
    TVoyagermain& w = open();
    w.show();
    item("Beenden1")->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(QFile::exists(paths.settingsFile));
}

} // namespace
} // namespace halvorin::test
