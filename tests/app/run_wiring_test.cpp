// The window's side of a run: the folder prompt, the run on its own threads, and what comes
// back (captions, progress, the last picture), pause, cancel and closing.
#include "failure_dialog.h"
#include "ini_file.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <filesystem>

#ifdef HALVORIN_HAVE_ABOUT
#include "infodialog.h"
#endif

namespace halvorin::test {
namespace {

// The inherited shell stands in for the desktop: it answers folder prompts from folderAnswers in
// order and records captions, start folders and started scripts. Tests set it up first, then
// open() the window, trigger menu items by object name and let waitForIdle() see the run out.
class RunWiringTest : public WindowTest {
  protected:
    // A folder with one file the Galileo command converts.
    QString galileoFolder() {
        WriteBytes(dir / "frames/12345.img", GalileoFrame());
        return Q(dir / "frames");
    }
    // Where the picture of galileoFolder() lands while no output folder is chosen: beside the raw
    // file, with the same stem. Several tests take its absence as proof that a held or cancelled
    // run converted nothing.
    QString png() const { return Q(dir / "frames/12345.png"); }
    // Looks the bar up by type alone, so it relies on the window having a single QProgressBar, and
    // on open() having been called.
    QProgressBar* progressBar() const { return window->findChild<QProgressBar*>(); }
};

TEST_F(RunWiringTest, RunOverAnEmptyFolderEndsWithDone) {
    QDir().mkpath(Q(dir / "empty"));
    shell->folderAnswers = {Q(dir / "empty")};
    TVoyagermain& w = open();
    item("galileo")->trigger();

    EXPECT_EQ(shell->promptCaptions, QStringList{QString::fromUtf8("Startverzeichnis wählen")});
    EXPECT_EQ(w.lastdir(), Q(dir / "empty"));
    // While it runs no second run can start.
    if (w.runActive()) {
        // Checked only while the run is still active: with no file to convert it may be over
        // already, and the test must not depend on that timing.
        EXPECT_FALSE(item("galileo")->isEnabled());
        EXPECT_FALSE(item("viking-orbiter-pass1")->isEnabled());
        EXPECT_TRUE(progressBar()->isVisibleTo(&w));
    }
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet: nichts gefunden");
    EXPECT_EQ(w.statusText(), QString::fromUtf8("Nichts gefunden: keine Datei für Galileo in ") +
                                  QDir::toNativeSeparators(Q(dir / "empty")));
    EXPECT_TRUE(item("galileo")->isEnabled());
    EXPECT_TRUE(item("viking-orbiter-pass1")->isEnabled());
    EXPECT_FALSE(progressBar()->isVisibleTo(&w));
}

// "Alles erkennen" converts each file as its product, and a failure names the product.
TEST_F(RunWiringTest, AllesErkennenConvertsByContentAndNamesTheProductOfAFailure) {
    shell->folderAnswers = {galileoFolder()};
    // A label that is recognised but cannot be converted: 99999999 lines of 4 one-byte samples
    // would need about 400 million bytes, while the file is padded with blanks to just 220. That
    // makes it a failure with a known product rather than an unknown file.
    std::string cassini = "LBLSIZE=200  FORMAT='BYTE'  RECSIZE=4  NL=99999999  NS=4  "
                          "INSTRUMENT_HOST_NAME='CASSINI ORBITER'";
    cassini.resize(220, ' ');
    WriteText(dir / "frames/N0001.img", cassini);
    TVoyagermain& w = open();
    ASSERT_EQ(item("auto")->parent(), w.findChild<QMenu*>("Datei1"));
    item("auto")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(),
              "Konvertierung beendet: 1 Bild geschrieben, 1 Datei konnte nicht konvertiert werden");
    EXPECT_TRUE(QFile::exists(png()));
    // The failure does not stop the run: the Galileo frame beside it is still written, and the
    // list holds the Cassini file alone. ASSERT, because the next lines index the first entry.
    ASSERT_EQ(w.failures().entries().size(), 1u);
    EXPECT_TRUE(w.failures().entries()[0].path.endsWith("N0001.img"));
    EXPECT_TRUE(w.failures().entries()[0].reason.endsWith("(erkannt als Cassini RAW)"))
        << w.failures().entries()[0].reason.toStdString();
}

// "Ausgabeordner": the picture goes into the mirror of the start folder's tree, the
// folder converted is only read, and the choice is kept for the next start.
TEST_F(RunWiringTest, OutputFolderTakesThePicturesAndIsKept) {
    const QString out = Q(dir / "out");
    // Two prompts are answered in this order: the first by choosing the output folder, the second
    // by starting the run.
    shell->folderAnswers = {out, galileoFolder()};
    TVoyagermain& w = open();
    item("Ausgabeordner1")->trigger();
    ASSERT_TRUE(item("Ausgabeordner1")->isChecked());
    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    // The mirror begins below the start folder, so frames/12345.img becomes out/12345.png and not
    // out/frames/12345.png.
    EXPECT_TRUE(QFile::exists(out + "/12345.png"));
    EXPECT_FALSE(QFile::exists(png()));
    // Closing writes the settings file, so it has to come before the load. The window object
    // outlives its closing, which is why its item can still be triggered further down.
    w.close();
    EXPECT_EQ(IniFile::load(paths.settingsFile).value("Einstellungen", "Ausgabeordner"), out);

    item("Ausgabeordner1")->trigger(); // unchecked: beside the raw files again
    EXPECT_FALSE(item("Ausgabeordner1")->isChecked());
}

// With folderAnswers left empty the prompt counts as cancelled. No run may start then, and neither
// the title nor the remembered folder may change.
TEST_F(RunWiringTest, CancelledPromptChangesNothing) {
    TVoyagermain& w = open();
    item("galileo")->trigger(); // no answer: the user cancels
    EXPECT_EQ(shell->promptCaptions.size(), 1);
    EXPECT_FALSE(w.runActive());
    EXPECT_EQ(w.windowTitle(), "Halvorin");
    EXPECT_TRUE(w.lastdir().isEmpty());
}

// The settings file has to be in place before open(), since the window takes Lastdir from it while
// it is being set up.
TEST_F(RunWiringTest, ALastdirThatNoLongerExistsIsEmptiedBeforeThePrompt) {
    QDir().mkpath(appFolder());
    WriteText(ToStd(appFolder() + "halvorin.ini"),
              "[Einstellungen]\nLastdir=" + (dir / "gone").string() + "\n");
    TVoyagermain& w = open();
    // Opening does not check the folder: the stale path stays until a run item is triggered, and
    // only then is it dropped and the home folder offered instead.
    EXPECT_EQ(w.lastdir(), Q(dir / "gone"));
    item("galileo")->trigger();
    ASSERT_EQ(shell->promptInitials.size(), 1);
    // Not the folder the program happened to be started in.
    EXPECT_EQ(shell->promptInitials.front(), QDir::homePath());
    // The prompt was cancelled, so no new folder has replaced the old one: the value is empty
    // because the stale path itself was cleared.
    EXPECT_TRUE(w.lastdir().isEmpty());
}

TEST_F(RunWiringTest, ALastdirThatExistsIsPreselected) {
    const QString folder = galileoFolder();
    // The first answer starts a run and so becomes lastdir. The nullopt cancels the second prompt,
    // which is opened just to see which folder it offers, and leaves lastdir as it was.
    shell->folderAnswers = {folder, std::nullopt};
    TVoyagermain& w = open();
    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    item("galileo")->trigger();
    EXPECT_EQ(shell->promptInitials, (QStringList{QDir::homePath(), folder}));
    EXPECT_EQ(w.lastdir(), folder);
}

TEST_F(RunWiringTest, ConvertedPictureIsShownAndGoesToTheClipboard) {
    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet: 1 Bild geschrieben, keine Fehler");
    EXPECT_TRUE(QFile::exists(png()));

    const QImage shown = w.shownPicture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), 800);
    EXPECT_EQ(shown.format(), QImage::Format_Indexed8);

    item("BildindieZiwschenablagekopieren1")->trigger();
    // The clipboard may hand the picture back in another pixel format. Comparing size and pixel()
    // still works, because pixel() returns the colour looked up in the colour table and not the
    // raw index.
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), shown.size());
    EXPECT_EQ(copied.pixel(0, 0), shown.pixel(0, 0));
}

TEST_F(RunWiringTest, PausePressedBeforeARunHoldsItAndSaysSo) {
    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    // Pause is a toggle that also works while no run is active. It shows its note at once and
    // holds whichever run starts next.
    item("Pause1")->trigger();
    EXPECT_TRUE(w.statusText().contains("Pause ist eingeschaltet")) << w.statusText().toStdString();
    item("galileo")->trigger();
    // Gives the run time to write the picture if the pause did not hold it; without this wait the
    // missing file would prove nothing.
    Settle();
    EXPECT_TRUE(w.runActive());
    EXPECT_FALSE(QFile::exists(png()));
    EXPECT_TRUE(w.statusText().contains("Angehalten")) << w.statusText().toStdString();

    item("Pause1")->trigger();
    // Checked before waiting, so the note has to go as soon as the pause is lifted and not just
    // when the end text replaces it.
    EXPECT_FALSE(w.statusText().contains("Angehalten"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(QFile::exists(png()));
    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet: 1 Bild geschrieben, keine Fehler");
    // The whole text is compared here, since no pause note may be left in front of the counts once
    // the item is unchecked.
    EXPECT_EQ(w.statusText(), "1 Bild geschrieben, keine Fehler");
}

// A held run must still notice the cancel. If it waited for the pause to be lifted first,
// waitForIdle() would give up.
TEST_F(RunWiringTest, CancelStopsAPausedRun) {
    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    item("Pause1")->trigger();
    item("galileo")->trigger();
    // Lets the run list its files before the cancel. Cut off earlier, it would have none to count
    // and the caption would speak of the search instead of 0 of 1 files.
    Settle(100);
    item("Konvertierenabbrchen1")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung abgebrochen nach 0 von 1 Dateien");
    // After the pause's own note, which stays while the item is checked.
    EXPECT_TRUE(w.statusText().endsWith(
        "Abgebrochen nach 0 von 1 Dateien: 0 Bilder geschrieben, keine Fehler"))
        << w.statusText().toStdString();
    EXPECT_FALSE(QFile::exists(png()));
}

// A cancel request made while idle must not linger: starting a run has to clear it, or the new run
// would end at once without a picture.
TEST_F(RunWiringTest, CancelWhileIdleIsForgottenByTheNextRun) {
    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    item("Konvertierenabbrchen1")->trigger();
    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet: 1 Bild geschrieben, keine Fehler");
    EXPECT_TRUE(QFile::exists(png()));
}

TEST_F(RunWiringTest, SettingsItemsReachTheRunAtOnce) {
    TVoyagermain& w = open();
    item("jpgfile")->trigger();
    item("Helligkeitstrecken")->trigger();
    // Read from the worker's control straight after the clicks, with no run started and nothing
    // saved in between. JPG joins PNG, which is on from the start, and does not replace it.
    const RunOptions options = w.worker().control().options();
    EXPECT_TRUE(options.jpg);
    EXPECT_TRUE(options.stretch);
    EXPECT_TRUE(options.png);
    EXPECT_FALSE(options.gif);
}

TEST_F(RunWiringTest, ClosingDuringARunSavesAtOnceAndStopsTheRun) {
    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    w.show();
    item("Pause1")->trigger(); // holds the run, as a long file would
    item("galileo")->trigger();
    Settle(100);
    ASSERT_TRUE(w.runActive());

    // close() returns true although the run is still held: the window neither refuses nor waits.
    // The settings checks that follow come before waitForIdle(), so saving cannot depend on the
    // end of the run.
    EXPECT_TRUE(w.close()); // the window goes at once
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(QFile::exists(paths.settingsFile)); // saved at once
    EXPECT_EQ(IniFile::load(paths.settingsFile).value("Einstellungen", "Lastdir"),
              Q(dir / "frames"));

    ASSERT_TRUE(waitForIdle());
    // Nobody pressed cancel or lifted the pause: closing alone ended the run, with its one file
    // listed and none finished.
    EXPECT_EQ(w.windowTitle(), "Konvertierung abgebrochen nach 0 von 1 Dateien");
    EXPECT_FALSE(QFile::exists(png()));
    EXPECT_TRUE(shell->errors.isEmpty());
}

// The program's own quit path: the application quits when its last window closes, and
// main's window then waits for the run. Closing during a run must end the event loop.
TEST_F(RunWiringTest, ClosingDuringARunEndsTheProgramsEventLoop) {
    // The destructor switches the setting off again even when an ASSERT leaves the test early;
    // otherwise closing a window in a later test could quit the application.
    struct QuitOnLastWindow {
        QuitOnLastWindow() { QApplication::setQuitOnLastWindowClosed(true); }
        ~QuitOnLastWindow() { QApplication::setQuitOnLastWindowClosed(false); }
    } quitOnLastWindow;
    for (const char* how : {"Beenden1", "close box"}) {
        SCOPED_TRACE(how);
        shell->folderAnswers = {galileoFolder()};
        TVoyagermain& w = open();
        w.show();
        // Pressed anew in each round, which relies on a new window starting without pause: the
        // item toggles, so a remembered pause would be lifted here.
        item("Pause1")->trigger();
        item("galileo")->trigger();
        Settle(100);
        ASSERT_TRUE(w.runActive());

        // Fires only once exec() is processing events. Closing the window before that would ask a
        // loop that is not yet running to quit, and exec() would then go on waiting.
        QTimer::singleShot(0, &w, [&w, this, how] {
            if (QString(how) == "Beenden1")
                item("Beenden1")->trigger();
            else
                w.windowHandle()->close(); // as the window manager's close box does
        });
        // Turns a hang into a failure: if closing does not end the loop within 20 seconds, exec()
        // returns 2 instead of the expected 0.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        watchdog.start(20000);
        EXPECT_EQ(QApplication::exec(), 0) << "the event loop kept running without a window";
        watchdog.stop();

        window.reset(); // as main's window goes out of scope: waits for the file in hand
        EXPECT_FALSE(QFile::exists(png()));
        EXPECT_TRUE(QFile::exists(paths.settingsFile));
    }
}

TEST_F(RunWiringTest, BothBatchItemsRunTheDecompressionPassAndStartItsScript) {
    for (const char* name : {"viking-orbiter-pass1", "voyager-pass1"}) {
        SCOPED_TRACE(name);
        const QString folder = Q(dir / name);
        // 2000 blanks are no real picture, but the pass just queues the file for the script, which
        // is merely recorded here and not run.
        WriteBytes(dir / name / "C0001.IMQ", std::vector<std::uint8_t>(2000, 0x20));
        shell->folderAnswers = {folder};
        // The shell outlives the window, so without this the second round would find the first
        // round's script in the list as well.
        shell->startedScripts.clear();
        TVoyagermain& w = open();
        item(name)->trigger();
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(w.windowTitle(), "1 von 1 Dateien werden dekomprimiert");
        ASSERT_EQ(shell->startedScripts.size(), 1);
        // Never a fixed name in the shared temporary folder: a fresh folder of the user's own.
        const QFileInfo script(shell->startedScripts.front());
        EXPECT_EQ(script.fileName(), "run.sh");
        EXPECT_TRUE(script.isFile());
        const QFileInfo scriptFolder(script.absolutePath());
        EXPECT_EQ(scriptFolder.absolutePath(), Q(dir / "runtime"));
        EXPECT_TRUE(scriptFolder.fileName().startsWith("halvorin-"));
        EXPECT_FALSE(scriptFolder.isSymLink());
        // Qt keeps the bits of owner, group and others in 0x7000, 0x0070 and 0x0007. The mask
        // leaves out 0x0700, the current user's own access, which permissions() reports too. What
        // remains must be exactly 0x7000, mode 700.
        const QFile::Permissions ownerGroupOther(0x7077);
        EXPECT_EQ(scriptFolder.permissions() & ownerGroupOther,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_FALSE(QFile::exists(paths.tempFolder + "run.sh"));
        EXPECT_TRUE(w.statusText().contains("Dekomprimierung läuft: 1 Datei"))
            << w.statusText().toStdString();
        EXPECT_TRUE(shell->errors.isEmpty());
        window.reset();
    }
}

// An empty pass must leave nothing behind: no script started, no second pass offered and no folder
// left in the runtime folder.
TEST_F(RunWiringTest, APassWithNothingToDecompressStartsNoScript) {
    QDir().mkpath(Q(dir / "empty"));
    shell->folderAnswers = {Q(dir / "empty")};
    TVoyagermain& w = open();
    item("viking-orbiter-pass1")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Dekomprimierung: nichts gefunden");
    EXPECT_TRUE(w.secondPassOffer().isEmpty());
    EXPECT_TRUE(shell->startedScripts.isEmpty());
    EXPECT_TRUE(QDir(Q(dir / "runtime")).isEmpty()) << "its unused private folder is gone";
}

// pcdcomp as the script finds it beside the program: fails on names starting with C0002.
void InstallFakePcdcomp(const QString& folder) {
    QDir().mkpath(folder);
    // The pattern matches the first argument from its start, so it relies on being given a bare
    // file name and not a path. A match exits before anything is written; other names get a
    // one-byte output file.
    WriteText(ToStd(folder + "/pcdcomp"),
              "#!/bin/sh\ncase \"$1\" in C0002*) exit 1 ;; esac\nprintf x > \"$2\"\n");
    QFile::setPermissions(folder + "/pcdcomp",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The script really runs, detached and unseen as where no terminal exists; the window learns
// from the status file it leaves when it has finished and on how many files pcdcomp failed.
TEST_F(RunWiringTest, TheScriptsEndAndPcdcompsFailuresAreShownWithoutATerminal) {
    // The script must find no display to open a terminal on, so both variables go before it is
    // started.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    shell->runScripts = true;
    InstallFakePcdcomp(Q(dir / "bin"));
    for (const char* name : {"C0001.IMQ", "C0002.IMQ", "C0003.IMQ"})
        WriteBytes(dir / "imq" / name, std::vector<std::uint8_t>(2000, 0x20));
    shell->folderAnswers = {Q(dir / "imq")};
    TVoyagermain& w = open();
    item("voyager-pass1")->trigger();
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(shell->startedScripts.size(), 1);
    // Kept as a string now, because the folder is expected to disappear once the script is done.
    const QString folder = QFileInfo(shell->startedScripts.front()).absolutePath();

    // waitForIdle() covers just the pass inside the program. The script runs on detached, so its
    // end needs a wait of its own.
    ASSERT_TRUE(WaitFor([&w] { return w.windowTitle() == "Dekomprimierung beendet."; }))
        << w.windowTitle().toStdString();
    EXPECT_TRUE(w.statusText().contains("pcdcomp ist an 1 von 3 Dateien gescheitert"))
        << w.statusText().toStdString();
    EXPECT_TRUE(QFile::exists(Q(dir / "imq/C0001.xxx")));
    EXPECT_FALSE(QFile::exists(Q(dir / "imq/C0002.xxx")));
    // C0003 comes after the failing C0002: one failure must not keep the script from the remaining
    // files.
    EXPECT_TRUE(QFile::exists(Q(dir / "imq/C0003.xxx")));
    // Waited for separately, since the folder may still exist for a moment after the title has
    // changed.
    EXPECT_TRUE(WaitFor([&folder] { return !QFileInfo::exists(folder); }))
        << "the private folder goes once the script has finished";
}

#ifdef HALVORIN_HAVE_ABOUT
// Answers every question of the update check with No.
class DecliningAboutUi : public AboutUi {
  public:
    void information(QWidget*, const QString&) override {}
    bool confirm(QWidget*, const QString&) override { return false; }
    // An empty name is what a cancelled save dialog returns, so nothing is downloaded.
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool openUrl(const QUrl&) override { return false; }
};

TEST_F(RunWiringTest, HelpItemsUseTheAboutBox) {
    TVoyagermain& w = open();
    auto* info = new TInfoDialog(0, &w);
    info->setUi(std::make_unique<DecliningAboutUi>());
    info->setDownloadUrl("http://127.0.0.1:9/"); // nothing listens: the check fails at once
    w.setInfoDialog(info);
    EXPECT_FALSE(info->isVisible());

    item("Info1")->trigger();
    EXPECT_TRUE(info->isVisible());
    EXPECT_FALSE(info->isModal());
    info->hide();

    item("AufneueVersionprfen1")->trigger();
    EXPECT_EQ(info->zipname(), "halvorin.zip");
    EXPECT_FALSE(info->isVisible());
    // The check may have failed already, so the disabled item is tested only while it is still
    // running. Once it has ended, the item has to be enabled again whatever the outcome.
    if (info->updateCheckRunning()) {
        EXPECT_FALSE(item("AufneueVersionprfen1")->isEnabled());
    }
    ASSERT_TRUE(WaitFor([info] { return !info->updateCheckRunning(); }));
    EXPECT_TRUE(item("AufneueVersionprfen1")->isEnabled());
}
#endif

} // namespace
} // namespace halvorin::test
