// The about box and its update check, run against a local HTTP server with the dialogs
// answered by the test.
#include "about_http_server.h"
#include "about_texts.h"
#include "build_settings.h"
#include "infodialog.h"
#include "temp_dir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace halvorin {
namespace {

using test::TestHttpServer;

// Runs the about box through whole update checks: version file, question, archive download, save
// dialog, launch and closing message. A local HTTP server plays the download site, and a fake of
// the dialog interface gives preset answers and records what the box showed, asked or opened. A
// test creates the dialog, sets routes and answers, starts the check and pumps events until it
// ends, then compares the records and the server's request log. The fake belongs to its dialog and
// starts empty with each one, while the server and its log last for the whole test.
class FakeUi : public AboutUi {
  public:
    void information(QWidget*, const QString& text) override { messages += text; }
    bool confirm(QWidget*, const QString& text) override {
        questions += text;
        return answerYes;
    }
    QString saveFileName(QWidget*, const QString& filter, const QString& defaultSuffix,
                         const QString& proposedPath) override {
        // The three arguments are joined with '|', so one string comparison covers them all.
        saveDialogs += filter + '|' + defaultSuffix + '|' + proposedPath;
        return saveAs;
    }
    bool openUrl(const QUrl& url) override {
        opened += url;
        return openSucceeds;
    }

    // The defaults let a check go ahead up to the save dialog, where the empty saveAs stands for
    // Cancel until a test sets a path.
    bool answerYes = true;
    QString saveAs;
    bool openSucceeds = true;
    QStringList messages;
    QStringList questions;
    QStringList saveDialogs;
    QList<QUrl> opened;
};

// Fixture for one server and the fake of the latest dialog. Tests that loop over cases call
// makeDialog() again for each case, which points ui at a new fake with empty records.
class AboutBox : public ::testing::Test {
  protected:
    // The dialog as the main window creates it, pointed at the local server.
    std::unique_ptr<TInfoDialog> makeDialog(int userLanguage) {
        auto dialog = std::make_unique<TInfoDialog>(userLanguage);
        auto fake = std::make_unique<FakeUi>();
        // The pointer is taken before the move, which empties fake. From then on the dialog owns
        // the object, so ui may be used only while that dialog lives.
        ui = fake.get();
        dialog->setUi(std::move(fake));
        dialog->setDownloadUrl(server.folderUrl());
        // A fixed version keeps the comparisons independent of the built one: 1.6 is the number
        // 1.06, shown as "1,06" in the messages.
        dialog->setProgramVersion(ProgramVersion{1, 6, 0, 0});
        return dialog;
    }

    // The check goes on after the click returns, driven by the events WaitUntil processes. A
    // failed ASSERT here leaves only this helper, so the test itself continues with its own
    // expectations.
    void runCheck(TInfoDialog& dialog) {
        dialog.getnewversionClick();
        ASSERT_TRUE(test::WaitUntil([&] { return !dialog.updateCheckRunning(); }));
    }

    // The archive name the box starts with: the program's name with ".zip".
    static QByteArray ownName(const char* extension) {
        // The extension is appended to the whole lower-cased file name. The server looks paths up
        // by exact bytes, so the case matters.
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower().toUtf8() +
               extension;
    }
    static QByteArray path(const QByteArray& name) { return "/download/" + name; }

    // Sets the version file alone. Unless a test adds a route for the archive too, asking for it
    // gives 404.
    void offerVersion(const QByteArray& versionFile) {
        server.route(path(ownName(".ver")), {.body = versionFile});
    }

    TestHttpServer server;
    FakeUi* ui = nullptr;
};

// %1 is the installed version and %2 the one on the server. The text is repeated here instead of
// taken from the program's own table, so that a changed wording shows up.
const QString kGermanQuestion = "Version %1, auf dem Server ist %2.\nAktualisieren?";

// Equal numbers do not count as newer. The log proves that the check ends after the version file,
// with no request for the archive.
TEST_F(AboutBox, SameVersionOnTheServerIsNoNewerVersion) {
    auto dialog = makeDialog(0);
    offerVersion("1,06\r\n");
    runCheck(*dialog);

    EXPECT_EQ(ui->messages,
              QStringList{"Derzeit befindet sich keine aktuellere Version auf dem Server"});
    EXPECT_TRUE(ui->questions.isEmpty());
    EXPECT_EQ(server.requests(),
              (QList<QByteArray>{"HEAD " + path(ownName(".ver")), "GET " + path(ownName(".ver"))}));
}

// Covers the three ways a version file can end the check: a newer number asks, an equal or lower
// one reports that nothing is newer, and an unreadable or failed answer gives the connection
// error. "1.07" belongs to the second group, because it reads as 1, which is below 1.06.
TEST_F(AboutBox, OnlyANewerServerVersionAsksWithBothNumbers) {
    const QString noNewer = "Derzeit befindet sich keine aktuellere Version auf dem Server";
    const QString connectionError = "Problem beim Verbinden mit dem Server";
    const struct {
        TestHttpServer::Route versionFile;
        const char* question; // the server version asked about, or nothing
        QString message;
    } cases[] = {
        {{.body = "1,07\r\n"}, "1,07", {}},
        {{.body = "2,00"}, "2,00", {}},
        {{.body = "1,05"}, nullptr, noNewer}, // older: nothing to upgrade to
        {{.body = "1.07"}, nullptr, noNewer}, // the point ends the number: 1
        {{.body = "1,0,6"}, nullptr, connectionError},
        {{.body = ""}, nullptr, connectionError},
        {{.body = "version"}, nullptr, connectionError},
        {{.status = 404, .body = "missing"}, nullptr, connectionError},
        {{.body = "1,06", .getStatus = 500}, nullptr, connectionError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.versionFile.body.constData());
        // A new dialog brings a fake with empty records, so the expectations below see this case
        // alone.
        auto dialog = makeDialog(0);
        // No ends the check after the question, which keeps the newer versions in the table from
        // going on to the archive.
        ui->answerYes = false;
        server.route(path(ownName(".ver")), c.versionFile);
        runCheck(*dialog);
        if (c.question)
            EXPECT_EQ(ui->questions, QStringList{kGermanQuestion.arg("1,06", c.question)});
        else
            EXPECT_TRUE(ui->questions.isEmpty()) << ui->questions.join('|').toStdString();
        if (c.message.isEmpty())
            EXPECT_TRUE(ui->messages.isEmpty()) << "No is the end of the check";
        else
            EXPECT_EQ(ui->messages, QStringList{c.message});
    }
    // The log spans all cases, so this also shows that the two that asked respected the No.
    EXPECT_FALSE(server.requests().contains("HEAD " + path(ownName(".zip"))));
}

TEST_F(AboutBox, UnreachableServerShowsTheConnectionErrorAndOffersNothing) {
    auto dialog = makeDialog(0);
    // Replaces the address set by makeDialog() with a port on which nothing listens.
    dialog->setDownloadUrl(TestHttpServer::unreachableFolderUrl());
    runCheck(*dialog);
    EXPECT_TRUE(ui->questions.isEmpty());
    EXPECT_EQ(ui->messages, QStringList{"Problem beim Verbinden mit dem Server"});
}

TEST_F(AboutBox, ProgramWithoutVersionStopsSilently) {
    auto dialog = makeDialog(0);
    dialog->setProgramVersion(std::nullopt);
    // 1,07 would be newer than the fixture's usual 1.06, so the silence below comes from the
    // missing program version and not from the comparison.
    offerVersion("1,07");
    runCheck(*dialog);
    EXPECT_TRUE(ui->questions.isEmpty());
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(server.requests().size(), 2) << "the version file is still asked for";
}

// The full successful path. The name typed is update.bin, but the file is written as update.zip,
// and that path is also the one opened.
TEST_F(AboutBox, DownloadIsSavedUnderTheChosenNameWithZipAndOpened) {
    test::TempDir folder;
    // The length is given explicitly here and for the tail below, where a plain C string would
    // stop at the NUL. CR LF, NUL, 0x1a and 0xff are bytes that a text-mode or string-based copy
    // could change.
    QByteArray archive("PK\x03\x04", 4);
    for (int i = 0; i < 40'000; ++i) archive += static_cast<char>(i % 251);
    archive += QByteArray("\r\n\0\x1a\xff", 5);
    auto dialog = makeDialog(0);
    offerVersion("1,07");
    server.route(path(ownName(".zip")), {.body = archive});
    ui->saveAs = QString::fromStdString((folder / "update.bin").string());
    runCheck(*dialog);

    const QString saved = QString::fromStdString((folder / "update.zip").string());
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), archive);
    // The archive must not also appear under the name as it was typed.
    EXPECT_FALSE(QFileInfo::exists(ui->saveAs));
    EXPECT_EQ(ui->opened, QList<QUrl>{QUrl::fromLocalFile(saved)});
    EXPECT_EQ(ui->messages,
              QStringList{"Installierte Version 1,06\nVersion auf dem Server 1,07\nBitte beenden "
                          "Sie nun zuerst dieses Programm.\nDanach entpacken Sie nun die Dateien "
                          "im Zip Archiv in ihr Programmverzeichnis"});
    EXPECT_EQ(ui->saveDialogs,
              QStringList{"Alles (*.*)|zip|" + QCoreApplication::applicationFilePath() + ".zip"});
    const QString size = QString::number(archive.size());
    // The last progress text stays in the status bar after the check has ended, with both numbers
    // equal to the full size.
    EXPECT_EQ(dialog->findChild<QStatusBar*>("StatusBar")->currentMessage(),
              "Heruntergeladen " + size + " von " + size + " Bytes");
}

TEST_F(AboutBox, ExistingArchiveIsReplaced) {
    test::TempDir folder;
    // The old content has 27 bytes and the new one 3. Writing over it without truncating would
    // leave the old tail behind.
    test::WriteText(folder / "update.zip", "an older and longer archive");
    auto dialog = makeDialog(0);
    offerVersion("1,07");
    server.route(path(ownName(".zip")), {.body = "new"});
    ui->saveAs = QString::fromStdString((folder / "update.zip").string());
    runCheck(*dialog);
    const auto bytes = test::ReadBytes(folder / "update.zip");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

// Failing to open the archive is reported but does not stop the flow: the error comes first, the
// closing instructions second, and the saved file stays so that the user can open it by hand.
TEST_F(AboutBox, LaunchFailureStillEndsWithTheClosingMessage) {
    test::TempDir folder;
    auto dialog = makeDialog(1);
    offerVersion("1,07");
    server.route(path(ownName(".zip")), {.body = "zip"});
    ui->saveAs = QString::fromStdString((folder / "update").string());
    ui->openSucceeds = false;
    runCheck(*dialog);
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(ui->messages[0], "ZIP Decompressor can not be started!");
    EXPECT_TRUE(ui->messages[1].startsWith("Installed version 1,06\nVersion on the Server 1,07\n"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString((folder / "update.zip").string())));
}

TEST_F(AboutBox, CancelledSaveDropsTheArchiveWithoutMessage) {
    auto dialog = makeDialog(0);
    offerVersion("1,07");
    server.route(path(ownName(".zip")), {.body = "zip"});
    ui->saveAs.clear();
    runCheck(*dialog);
    // The box did ask once, so the check got as far as the finished download and it was the
    // cancelled dialog that ended it.
    EXPECT_EQ(ui->saveDialogs.size(), 1);
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_TRUE(ui->opened.isEmpty());
}

// The flags tell how far a case gets. A 404 or too large a size on HEAD stops it before the GET,
// an error on GET stops it before the save dialog, and only the unwritable target reaches that
// dialog. All of them end with the same message.
TEST_F(AboutBox, ArchiveFailuresShowTheConnectionError) {
    test::TempDir folder;
    const QString good = QString::fromStdString((folder / "update.zip").string());
    // The folder "missing" is not created, so the file cannot be opened for writing.
    const QString noFolder = QString::fromStdString((folder / "missing" / "update.zip").string());
    const struct {
        const char* name;
        TestHttpServer::Route archive;
        QString saveAs;
        bool requestsArchive;
        bool asksWhereToSave;
    } cases[] = {
        {"404", {.status = 404, .body = "missing"}, good, false, false},
        {"error on GET", {.body = "zip", .getStatus = 503}, good, true, false},
        {"announced over 256 MiB",
         {.body = "zip", .headLength = 256LL * 1024 * 1024 + 1},
         good,
         false,
         false},
        {"unwritable target", {.body = "zip"}, noFolder, true, true},
    };
    const QByteArray getArchive = "GET " + path(ownName(".zip"));
    for (const auto& c : cases) {
        auto dialog = makeDialog(0);
        offerVersion("1,07");
        server.route(path(ownName(".zip")), c.archive);
        ui->saveAs = c.saveAs;
        // The server is shared by all cases and its log keeps growing, so each case compares the
        // count before and after its own check.
        const auto before = server.requests().count(getArchive);
        runCheck(*dialog);
        EXPECT_EQ(ui->messages, QStringList{"Problem beim Verbinden mit dem Server"}) << c.name;
        EXPECT_EQ(server.requests().count(getArchive) - before, c.requestsArchive ? 1 : 0)
            << c.name;
        EXPECT_EQ(ui->saveDialogs.size(), c.asksWhereToSave ? 1 : 0) << c.name;
        EXPECT_TRUE(ui->opened.isEmpty()) << c.name;
    }
    // Three of the cases had this path as their answer, and none of them may leave a file there.
    EXPECT_FALSE(QFileInfo::exists(good));
}

// A check from the menu runs without showing the box and changes the archive name from the
// program's own to halvorin.zip. The later click on the button has to ask for halvorin.ver as
// well, which shows that the change outlasts the first check.
TEST_F(AboutBox, MenuCommandSwitchesToHalvorinZipForGood) {
    auto dialog = makeDialog(0);
    server.route("/download/halvorin.ver", {.body = "1,06"});
    dialog->checkForUpdateFromMenu();
    ASSERT_TRUE(test::WaitUntil([&] { return !dialog->updateCheckRunning(); }));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->zipname(), "halvorin.zip");

    dialog->findChild<QPushButton*>("getnewversion")->click();
    ASSERT_TRUE(test::WaitUntil([&] { return !dialog->updateCheckRunning(); }));
    EXPECT_EQ(server.requests(),
              (QList<QByteArray>{"HEAD /download/halvorin.ver", "GET /download/halvorin.ver",
                                 "HEAD /download/halvorin.ver", "GET /download/halvorin.ver"}));
    // One message for each of the two checks, since 1,06 is not newer.
    EXPECT_EQ(ui->messages.size(), 2);
}

TEST_F(AboutBox, SecondCheckIsRefusedWhileOneRuns) {
    auto dialog = makeDialog(0);
    // The held answer keeps the first check running for as long as the test needs it.
    server.route(path(ownName(".ver")), {.body = "1,06", .hold = true});
    QList<bool> announced;
    QObject::connect(dialog.get(), &TInfoDialog::updateCheckRunningChanged,
                     [&](bool running) { announced += running; });
    auto* button = dialog->findChild<QPushButton*>("getnewversion");

    dialog->getnewversionClick();
    // Once the HEAD has arrived, the check is known to be waiting for the server and cannot end
    // before release().
    ASSERT_TRUE(test::WaitUntil([&] { return server.requests().size() == 1; }));
    EXPECT_TRUE(dialog->updateCheckRunning());
    EXPECT_FALSE(button->isEnabled());
    // Both ways to start a check are tried, since the disabled button does not stop direct calls.
    dialog->checkForUpdateFromMenu();
    dialog->getnewversionClick();

    // Releasing also lifts the hold for later requests, so the GET that follows is answered at
    // once.
    server.release();
    ASSERT_TRUE(test::WaitUntil([&] { return !dialog->updateCheckRunning(); }));
    EXPECT_TRUE(button->isEnabled());
    // One start and one end: the two refused calls must not emit the signal.
    EXPECT_EQ(announced, (QList<bool>{true, false}));
    EXPECT_EQ(server.requests().size(), 2) << "one HEAD and one GET";
    EXPECT_EQ(ui->messages.size(), 1);
}

// 0 is German; 1 and 2 both give the English texts. The captions and hints are checked before
// showInfo(), so they must be in place once the dialog is built, whereas the window title and the
// date are checked after it.
TEST_F(AboutBox, LanguageChoosesCaptionsAndTexts) {
    const struct {
        int language;
        const char* buttons[3];
        const char* captionPrefix;
        const char* datePrefix;
        const char* noNewer;
    } cases[] = {
        {0,
         {"&Neue Version", "&Homepage", "&Mail schreiben"},
         "Info über ",
         "vom ",
         "Derzeit befindet sich keine aktuellere Version auf dem Server"},
        {1,
         {"&Get new version", "Visit &homepage", "Send &email"},
         "Info about ",
         "from : ",
         "You have the actual version installed!"},
        {2,
         {"&Get new version", "Visit &homepage", "Send &email"},
         "Info about ",
         "from : ",
         "You have the actual version installed!"},
    };
    for (const auto& c : cases) {
        auto dialog = makeDialog(c.language);
        EXPECT_EQ(dialog->findChild<QPushButton*>("getnewversion")->text(), c.buttons[0]);
        EXPECT_EQ(dialog->findChild<QPushButton*>("homepagebut")->text(), c.buttons[1]);
        EXPECT_EQ(dialog->findChild<QPushButton*>("emailbut")->text(), c.buttons[2]);
        EXPECT_EQ(dialog->findChild<QPushButton*>("okbut")->text(), "&OK");
        // Hints and the copyright line speak the box's language too.
        const bool german = c.language == 0;
        EXPECT_EQ(dialog->findChild<QPushButton*>("emailbut")->toolTip(),
                  german ? "Schreibt E-Mail an den Autor" : "Writes an e-mail to the author");
        EXPECT_EQ(dialog->findChild<QLabel*>("versionlabel")->toolTip().startsWith("Geben Sie"),
                  german);
        // The licence, never "all rights reserved".
        const QString copyright = dialog->findChild<QLabel*>("copyrightlabel")->text();
        EXPECT_TRUE(copyright.contains("GPL-3.0-or-later")) << copyright.toStdString();
        EXPECT_FALSE(copyright.contains("Rechte") || copyright.contains("rights"));
        EXPECT_EQ(copyright.contains("Freie Software"), german);
        EXPECT_LE(dialog->findChild<QLabel*>("copyrightlabel")->geometry().right(),
                  dialog->width());
        // Every caption fits its button, and the buttons neither overlap nor leave the box.
        int right = 0;
        // The names are listed from left to right, and right holds the last pixel column of the
        // button before. A button ending at column 89 therefore needs its neighbour to start at 90
        // or later.
        for (const char* name : {"okbut", "getnewversion", "homepagebut", "emailbut"}) {
            const auto* button = dialog->findChild<QPushButton*>(name);
            // sizeHint() depends on the caption and the font, so a longer translation fails here
            // before it gets cut off on screen.
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
            EXPECT_GT(button->x(), right) << name;
            right = button->geometry().right();
        }
        EXPECT_LT(right, dialog->width());

        dialog->showInfo();
        EXPECT_EQ(dialog->windowTitle(), QString(c.captionPrefix) + "Halvorin");
        EXPECT_TRUE(dialog->findChild<QLabel*>("datumlabel")->text().startsWith(c.datePrefix));
        // Closing hides the box but must not destroy it, as the check below runs on the same
        // object.
        dialog->close();

        offerVersion("1,06");
        runCheck(*dialog);
        EXPECT_EQ(ui->messages, QStringList{c.noNewer}) << c.language;
    }
}

// Showing the box fills its labels anew, so a version changed while it was hidden has to appear
// the next time. The box is not modal and leaves the main window usable.
TEST_F(AboutBox, ShowingFillsTheLabelsEachTime) {
    auto dialog = makeDialog(0);
    EXPECT_FALSE(dialog->isVisible());
    dialog->showInfo();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->findChild<QLabel*>("versionlabel")->text(), "Version : 1.6.0 Build: 0");
    EXPECT_EQ(dialog->findChild<QLabel*>("homepagelabel")->text(),
              QString("Homepage: ") + build::kHomepageUrl);
    // The date shown is the modification time of the running program file, so the expected text is
    // computed from the same file.
    const QDateTime written = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    EXPECT_EQ(dialog->findChild<QLabel*>("datumlabel")->text(), "vom " + FormatFileDate(written));

    // OK only hides the box: "&Info" shows it again, with fresh labels.
    dialog->findChild<QPushButton*>("okbut")->click();
    EXPECT_FALSE(dialog->isVisible());
    dialog->setProgramVersion(ProgramVersion{2, 1, 3, 4});
    dialog->showInfo();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>("versionlabel")->text(), "Version : 2.1.3 Build: 4");
}

TEST_F(AboutBox, HomepageAndMailOpenThroughTheDesktop) {
    auto dialog = makeDialog(0);
    dialog->findChild<QPushButton*>("homepagebut")->click();
    dialog->findChild<QPushButton*>("emailbut")->click();
    // ASSERT guards the indexing below. The order follows the clicks, home page first.
    ASSERT_EQ(ui->opened.size(), 2);
    EXPECT_EQ(ui->opened[0], QUrl(build::kHomepageUrl));
    EXPECT_EQ(ui->opened[1].scheme(), "mailto");
    // In a mailto URL the address is the path.
    EXPECT_EQ(ui->opened[1].path(), QString::fromUtf8(build::kMail));
    EXPECT_TRUE(ui->opened[1].isValid());
    // The messages are the fallback for when opening fails, so none may appear here.
    EXPECT_TRUE(ui->messages.isEmpty());
}

// Where nothing can open them, the home page and the mail address are shown to copy.
TEST_F(AboutBox, AnAddressThatCannotBeOpenedIsShownToCopy) {
    for (const int language : {0, 1}) {
        auto dialog = makeDialog(language);
        ui->openSucceeds = false;
        dialog->findChild<QPushButton*>("homepagebut")->click();
        dialog->findChild<QPushButton*>("emailbut")->click();
        ASSERT_EQ(ui->messages.size(), 2) << language;
        // The address comes last in the text, after the explanation in the box's language.
        EXPECT_TRUE(ui->messages[0].endsWith(QString::fromUtf8(build::kHomepageUrl)));
        EXPECT_TRUE(ui->messages[1].endsWith(QString::fromUtf8(build::kMail)));
        EXPECT_EQ(ui->messages[0].contains("kopieren"), language == 0);
    }
}

} // namespace
} // namespace halvorin
