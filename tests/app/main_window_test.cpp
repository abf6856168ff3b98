#include "build_settings.h"
#include "command.h"
#include "form_placement.h"
#include "ini_file.h"
#include "window_fixture.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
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

// The menu as the program has always had it: captions with their accelerators, shortcuts,
// check marks and handlers.
TEST_F(WindowTest, MenuTreeIsTheProgramsMenu) {
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* handler;
        bool checkable;
        bool checked;
    };
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<Item> items;
    };
    const std::vector<Menu> expected = {
        {"Datei1",
         "&Datei",
         {{"Alleserkennen1", "Alles erkennen", "", "AlleserkennenClick", false, false},
          {"Konvertierenabbrchen1", "Konvertieren &abbrechen", "Ctrl+Q",
           "Konvertierenabbrchen1Click", false, false},
          {"Pause1", "&Pause", "Ctrl+P", "Pause1Click", true, false},
          {"Beenden1", "&Beenden", "Alt+F4", "Beenden1Click", false, false},
          {"BildindieZiwschenablagekopieren1", "Bild in die Ziwschenablage kopieren", "",
           "BildindieZiwschenablagekopieren1Click", false, false},
          {"Fehlerliste1", "&Fehlerliste anzeigen", "", "Fehlerliste1Click", false, false}}},
        {"KleineKrper1",
         "Kleine Körper",
         {{"Giotto1", "Giotto", "", "Giotto1Click", false, false}}},
        {"Venus1",
         "&Venus /Merkur",
         {{"Mariner101", "Mariner 10", "", "Mariner101Click", false, false},
          {"KonvertierenMagellan1", "Mage&llan", "", "KonvertierenMagellan1Click", false, false},
          {"Messenger1", "Messenger", "", "Messengerclick", false, false}}},
        {"Viking1",
         "&Mars",
         {{"BatchProcess", "&Batch Viking  Orbiter Pass 1", "", "BatchProcessClick", false, false},
          {"KonvertierenMariner9", "&Mariner 9 Rohdaten", "", "KonvertierenMariner9Click", false,
           false},
          {"Mariner9PDSDaten1", "Mariner 9 PDS Daten", "", "Mariner9PDSDaten1Click", false, false},
          {"KonvertierenViking1", "&DTM Viking", "", "KonvertierenViking1Click", false, false},
          {"KonvertierenVikingRAW1", "Viking &Orbiter 2 Pass", "", "KonvertierenVikingRAW1Click",
           false, false},
          {"KonvertierenVikingLanderRAW1", "Viking &Lander RAW", "",
           "KonvertierenVikingLanderRAW1Click", false, false},
          {"VikingLanderFarbfotos", "Viking Lander Farbfotos", "", "VikingLanderFarbfotosClick",
           false, false},
          {"KonvertierenPathfinder1", "Pathfinder &Raw", "", "KonvertierenPathfinder1Click", false,
           false},
          {"MGSRAW1", "MGS RAW", "", "MGSRAW1Click", false, false}}},
        {"uerePlaneten1",
         "&Äußere Planeten",
         {{"BatchProcessVikingVoyager1", "&Batch Voyager Pass 1", "", "BatchProcessClick", false,
           false},
          {"Konvertieren1", "&Voyager Pass 2", "", "Konvertieren1Click", false, false},
          {"Galileo", "&Galileo", "", "GalileoClick", false, false},
          {"KonverierenCassiniRAW1", "&Cassini RAW", "", "KonverierenCassiniRAW1Click", false,
           false},
          {"Voyagerkorrigiert1", "Voyager korrigiert", "", "Voyagerkorrigiert1Click", false,
           false}}},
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
          {"png16bit", "16-Bit-PNG", "", "giffileClick", true, false}}},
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
        const QList<QAction*> items = menu->actions();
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

// A conversion item works when this build has its command; the others wait for theirs.
TEST_F(WindowTest, ConversionItemsAreEnabledExactlyWhenTheirCommandExists) {
    TVoyagermain& w = open();
    const char* runMenus[] = {"KleineKrper1", "Venus1", "Viking1", "uerePlaneten1"};
    for (const char* menuName : runMenus) {
        for (QAction* action : w.findChild<QMenu*>(menuName)->actions()) {
            const QString handler = action->property("handler").toString();
            bool exists = handler == "BatchProcessClick";
            for (const Command& command : Commands())
                exists = exists || (!command.decompress &&
                                    QString::fromStdString(command.handler) == handler);
            EXPECT_EQ(action->isEnabled(), exists) << action->objectName().toStdString();
        }
    }
    EXPECT_TRUE(item("Galileo")->isEnabled());
    // Every other item runs a handler of the window and is always there, except the
    // stretch mode, which can only be chosen while the stretch is on.
    for (const char* menuName : {"Datei1", "Einstellungen1", "Hilfe1"})
        for (QAction* action : w.findChild<QMenu*>(menuName)->actions())
            if (action->objectName() != "Perzentilstrecken") {
                EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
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
