// The window's side of a run: the folder prompt, the run on its own threads, and what comes
// back (captions, progress, the last picture), pause, cancel and closing.
#include "ini_file.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QProgressBar>

#ifdef HALVORIN_HAVE_ABOUT
#include "infodialog.h"
#endif

namespace halvorin::test {
namespace {

class RunWiringTest : public WindowTest {
  protected:
    // A folder with one file the Galileo command converts: a label, then 800 line records
    // from position 1000 on, the first opening with the line marker.
    QString galileoFolder() {
        std::vector<std::uint8_t> frame(1000 + 800 * 1000, 0x41);
        frame[5] = 0;
        frame[1000] = 2;
        frame[1001] = frame[1002] = frame[1003] = 0;
        frame[1126] = 30;
        WriteBytes(dir / "frames/12345.img", frame);
        return Q(dir / "frames");
    }
    QString png() const { return Q(dir / "frames/12345.png"); }
    QProgressBar* progressBar() const { return window->findChild<QProgressBar*>(); }
};

TEST_F(RunWiringTest, RunOverAnEmptyFolderEndsWithDone) {
    QDir().mkpath(Q(dir / "empty"));
    shell->folderAnswers = {Q(dir / "empty")};
    TVoyagermain& w = open();
    item("Galileo")->trigger();

    EXPECT_EQ(shell->promptCaptions, QStringList{QString::fromUtf8("Startverzeichnis wählen")});
    EXPECT_EQ(w.lastdir(), Q(dir / "empty"));
    // While it runs no second run can start.
    if (w.runActive()) {
        EXPECT_FALSE(item("Galileo")->isEnabled());
        EXPECT_FALSE(item("BatchProcess")->isEnabled());
        EXPECT_TRUE(progressBar()->isVisibleTo(&w));
    }
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet.");
    EXPECT_TRUE(item("Galileo")->isEnabled());
    EXPECT_TRUE(item("BatchProcess")->isEnabled());
    EXPECT_FALSE(progressBar()->isVisibleTo(&w));
}

TEST_F(RunWiringTest, CancelledPromptChangesNothing) {
    TVoyagermain& w = open();
    item("Galileo")->trigger(); // no answer: the user cancels
    EXPECT_EQ(shell->promptCaptions.size(), 1);
    EXPECT_FALSE(w.runActive());
    EXPECT_EQ(w.windowTitle(), "Halvorin");
    EXPECT_TRUE(w.lastdir().isEmpty());
}

TEST_F(RunWiringTest, ALastdirThatNoLongerExistsIsEmptiedBeforeThePrompt) {
    QDir().mkpath(appFolder());
    WriteText(ToStd(appFolder() + "halvorin.ini"),
              "[Einstellungen]\nLastdir=" + (dir / "gone").string() + "\n");
    TVoyagermain& w = open();
    EXPECT_EQ(w.lastdir(), Q(dir / "gone"));
    item("Galileo")->trigger();
    ASSERT_EQ(shell->promptInitials.size(), 1);
    EXPECT_TRUE(shell->promptInitials.front().isEmpty());
    EXPECT_TRUE(w.lastdir().isEmpty());
}

TEST_F(RunWiringTest, ALastdirThatExistsIsPreselected) {
    const QString folder = galileoFolder();
    shell->folderAnswers = {folder, std::nullopt};
    TVoyagermain& w = open();
    item("Galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    item("Galileo")->trigger();
    EXPECT_EQ(shell->promptInitials, (QStringList{"", folder}));
    EXPECT_EQ(w.lastdir(), folder);
}

TEST_F(RunWiringTest, ConvertedPictureIsShownAndGoesToTheClipboard) {
    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    item("Galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet.");
    EXPECT_TRUE(QFile::exists(png()));

    const QImage shown = w.shownPicture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), 800);
    EXPECT_EQ(shown.format(), QImage::Format_Indexed8);

    item("BildindieZiwschenablagekopieren1")->trigger();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), shown.size());
    EXPECT_EQ(copied.pixel(0, 0), shown.pixel(0, 0));
}

TEST_F(RunWiringTest, PauseHoldsTheRunAndReleasingItLetsItFinish) {
    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    item("Pause1")->trigger();
    item("Galileo")->trigger();
    Settle();
    EXPECT_TRUE(w.runActive());
    EXPECT_FALSE(QFile::exists(png()));

    item("Pause1")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(QFile::exists(png()));
    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet.");
}

TEST_F(RunWiringTest, CancelStopsAPausedRun) {
    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    item("Pause1")->trigger();
    item("Galileo")->trigger();
    Settle(100);
    item("Konvertierenabbrchen1")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung abgebrochen");
    EXPECT_FALSE(QFile::exists(png()));
}

TEST_F(RunWiringTest, CancelWhileIdleIsForgottenByTheNextRun) {
    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    item("Konvertierenabbrchen1")->trigger();
    item("Galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet.");
    EXPECT_TRUE(QFile::exists(png()));
}

TEST_F(RunWiringTest, SettingsItemsReachTheRunAtOnce) {
    TVoyagermain& w = open();
    item("jpgfile")->trigger();
    item("Helligkeitstrecken")->trigger();
    const RunOptions options = w.worker().control().options();
    EXPECT_TRUE(options.jpg);
    EXPECT_TRUE(options.stretch);
    EXPECT_TRUE(options.png);
    EXPECT_FALSE(options.gif);
}

TEST_F(RunWiringTest, ClosingDuringARunSavesAtOnceAndEndsWhenTheRunHasStopped) {
    struct CloseCounter : QObject {
        int closes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Close) ++closes;
            return false;
        }
    } counter;

    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    w.installEventFilter(&counter);
    w.show();
    item("Pause1")->trigger(); // holds the run, as a long file would
    item("Galileo")->trigger();
    Settle(100);
    ASSERT_TRUE(w.runActive());

    EXPECT_FALSE(w.close()); // not yet: the files in hand finish first
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(QFile::exists(paths.settingsFile)); // saved at once
    EXPECT_EQ(IniFile::load(paths.settingsFile).value("Einstellungen", "Lastdir"),
              Q(dir / "frames"));

    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung abgebrochen");
    EXPECT_FALSE(QFile::exists(png()));
    EXPECT_EQ(counter.closes, 2); // the window closed itself once the run had stopped
    EXPECT_TRUE(w.close());
}

TEST_F(RunWiringTest, BothBatchItemsRunTheDecompressionPassAndStartItsScript) {
    for (const char* name : {"BatchProcess", "BatchProcessVikingVoyager1"}) {
        SCOPED_TRACE(name);
        const QString folder = Q(dir / name);
        WriteBytes(dir / name / "C0001.IMQ", std::vector<std::uint8_t>(2000, 0x20));
        shell->folderAnswers = {folder};
        shell->startedScripts.clear();
        TVoyagermain& w = open();
        item(name)->trigger();
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(w.windowTitle(), "1 von 1 Dateien werden konvertiert");
        EXPECT_EQ(shell->startedScripts, QStringList{paths.tempFolder + "run.sh"});
        EXPECT_TRUE(QFile::exists(paths.tempFolder + "run.sh"));
        EXPECT_TRUE(shell->errors.isEmpty());
        window.reset();
    }
}

TEST_F(RunWiringTest, APassWithNothingToDecompressStartsNoScript) {
    QDir().mkpath(Q(dir / "empty"));
    shell->folderAnswers = {Q(dir / "empty")};
    TVoyagermain& w = open();
    item("BatchProcess")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Keine Dateien zum konvertieren");
    EXPECT_TRUE(shell->startedScripts.isEmpty());
}

#ifdef HALVORIN_HAVE_ABOUT
// Answers every question of the update check with No.
class DecliningAboutUi : public AboutUi {
  public:
    void information(QWidget*, const QString&) override {}
    bool confirm(QWidget*, const QString&) override { return false; }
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
    if (info->updateCheckRunning()) {
        EXPECT_FALSE(item("AufneueVersionprfen1")->isEnabled());
    }
    ASSERT_TRUE(WaitFor([info] { return !info->updateCheckRunning(); }));
    EXPECT_TRUE(item("AufneueVersionprfen1")->isEnabled());
}
#endif

} // namespace
} // namespace halvorin::test
