// What the window shows when a run has ended, driven through the real window: the run's
// pictures, nothing stale of an earlier run, and the second pass offered after a first.
#include "failure_dialog.h"
#include "picture_view.h"
#include "results_model.h"
#include "results_panel.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace halvorin::test {
namespace {

// pcdcomp as the script finds it beside the program: writes a small .xxx.
void InstallFakePcdcomp(const QString& folder) {
    QDir().mkpath(folder);
    WriteText(ToStd(folder + "/pcdcomp"), "#!/bin/sh\nprintf x > \"$2\"\n");
    QFile::setPermissions(folder + "/pcdcomp",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class RunEndTest : public WindowTest {
  protected:
    QString galileoFolder() {
        WriteBytes(dir / "frames/12345.img", GalileoFrame());
        return Q(dir / "frames");
    }
    QString emptyFolder() {
        QDir().mkpath(Q(dir / "empty"));
        return Q(dir / "empty");
    }
    QString png() const { return Q(dir / "frames/12345.png"); }
    QString shownMessage() const {
        return window->results().view().findChild<QLabel*>("Image1")->text();
    }
};

// The run's pictures are listed and the last one stays shown; a later run that writes
// nothing does not leave it on screen as if it were its own.
TEST_F(RunEndTest, TheRunsPicturesAreListedAndARunWritingNothingShowsNone) {
    shell->folderAnswers = {galileoFolder(), emptyFolder()};
    TVoyagermain& w = open();
    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.results().model().pictures(), QStringList{Q(dir / "frames/12345.png")});
    EXPECT_EQ(w.results().listTitle(), "Bilder dieses Laufs: 1");
    EXPECT_EQ(w.shownPicture().size(), QSize(800, 800));
    EXPECT_TRUE(w.results().shownName().startsWith(QString::fromUtf8("12345.png (800 × 800)")));
    EXPECT_TRUE(item("BildindieZiwschenablagekopieren1")->isEnabled());
    EXPECT_TRUE(item("Vergroessern1")->isEnabled());

    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet: nichts gefunden");
    EXPECT_TRUE(w.shownPicture().isNull());
    EXPECT_TRUE(w.results().shownName().isEmpty());
    EXPECT_EQ(shownMessage(), "Dieser Lauf hat kein Bild geschrieben.");
    EXPECT_EQ(w.results().model().rowCount(), 0);
    EXPECT_FALSE(item("BildindieZiwschenablagekopieren1")->isEnabled());
    EXPECT_FALSE(item("Vergroessern1")->isEnabled());
}

// A frame cut off halfway is drawn and written, and counted apart from complete pictures.
TEST_F(RunEndTest, AnIncompletePictureIsCountedApart) {
    std::vector<std::uint8_t> cut = GalileoFrame();
    cut.resize(1000 + 400 * 1000);
    WriteBytes(dir / "cut/54321.img", cut);
    shell->folderAnswers = {Q(dir / "cut")};
    TVoyagermain& w = open();
    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(),
              QString::fromUtf8("Konvertierung beendet: 0 Bilder geschrieben, 1 Bild ist "
                                "unvollständig, keine Fehler"));
    EXPECT_EQ(w.statusText(), QString::fromUtf8("0 Bilder geschrieben, 1 Bild ist unvollständig, "
                                                "keine Fehler"));
    EXPECT_EQ(w.results().model().pictures(), QStringList{Q(dir / "cut/54321.png")});
    EXPECT_TRUE(item("Fehlerliste1")->isEnabled());
}

// "Bilder eines Ordners zeigen" lists a folder's pictures; "Bilder des Laufs" goes back.
TEST_F(RunEndTest, AFoldersPicturesAndTheRunsCanBeListedInTurn) {
    shell->folderAnswers = {galileoFolder()};
    TVoyagermain& w = open();
    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    QImage other(3, 3, QImage::Format_Grayscale8);
    other.fill(9);
    QDir().mkpath(Q(dir / "shown/deep"));
    ASSERT_TRUE(other.save(Q(dir / "shown/deep/a.PNG")));
    ASSERT_TRUE(other.save(Q(dir / "shown/b.jpg")));
    shell->folderAnswers = {Q(dir / "shown")};
    item("BildereinesOrdners1")->trigger();
    ASSERT_TRUE(WaitFor([&w] { return w.results().model().rowCount() == 2; }));
    EXPECT_EQ(w.results().model().pictures(),
              (QStringList{Q(dir / "shown/b.jpg"), Q(dir / "shown/deep/a.PNG")}));
    item("BilderdesLaufs1")->trigger();
    EXPECT_EQ(w.results().model().pictures(), QStringList{Q(dir / "frames/12345.png")});
}

// A first pass that finds every image decompressed offers the second pass at once; one
// click runs it over the same folder, and a failure names the user's own .imq.
TEST_F(RunEndTest, AFirstPassOffersTheSecondOverTheSameFolder) {
    WriteBytes(dir / "imq/C0001.IMQ", std::vector<std::uint8_t>(2000, 0x20));
    WriteText(dir / "imq/C0001.xxx", "not a frame");
    shell->folderAnswers = {Q(dir / "imq")};
    TVoyagermain& w = open();
    item("voyager-pass1")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(shell->startedScripts.isEmpty());
    EXPECT_EQ(w.windowTitle(), "Nichts zu dekomprimieren: alles schon entpackt");
    EXPECT_EQ(w.secondPassOffer(),
              QString::fromUtf8("Weiter mit Voyager Pass 2 für diesen Ordner"));

    w.findChild<QToolButton*>("ZweiterDurchgang")->click();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(shell->promptCaptions.size(), 1) << "no second prompt";
    EXPECT_TRUE(w.secondPassOffer().isEmpty());
    ASSERT_EQ(w.failures().entries().size(), 1u);
    EXPECT_EQ(w.failures().entries()[0].path, Q(dir / "imq/C0001.IMQ"));
    EXPECT_TRUE(w.failures().entries()[0].reason.contains("C0001.xxx"));
}

// The script's end offers the second pass; its message does not outlive the next run.
TEST_F(RunEndTest, TheScriptsEndOffersTheSecondPassAndItsMessageGoesWithTheNextRun) {
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    shell->runScripts = true;
    InstallFakePcdcomp(Q(dir / "bin"));
    WriteBytes(dir / "imq/C0001.IMQ", std::vector<std::uint8_t>(2000, 0x20));
    shell->folderAnswers = {Q(dir / "imq"), galileoFolder()};
    TVoyagermain& w = open();
    item("viking-orbiter-pass1")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "1 von 1 Dateien werden dekomprimiert");
    EXPECT_TRUE(w.secondPassOffer().isEmpty()) << "not before the script has run";
    ASSERT_TRUE(WaitFor([&w] { return w.windowTitle() == "Dekomprimierung beendet."; }));
    EXPECT_EQ(w.secondPassOffer(),
              QString::fromUtf8("Weiter mit Viking Orbiter 2 Pass für diesen Ordner"));
    EXPECT_TRUE(w.statusText().contains("Dekomprimierung beendet")) << w.statusText().toStdString();

    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.statusText(), "1 Bild geschrieben, keine Fehler");
    EXPECT_TRUE(w.secondPassOffer().isEmpty());
}

// Files that gave no picture: each once, its reason without the path, counted at the end and
// listed where the user can read and copy them.
TEST_F(RunEndTest, FailedFilesAreCountedAndListedEachOnce) {
    QDir().mkpath(Q(dir / "frames"));
    WriteBytes(dir / "frames/12345.img", GalileoFrame());
    for (const char* name : {"12346.img", "12347.img"})
        std::filesystem::create_symlink(dir / "nowhere", dir / "frames" / name);
    shell->folderAnswers = {Q(dir / "frames")};
    TVoyagermain& w = open();
    EXPECT_FALSE(w.findChild<QToolButton*>("FehlerlisteButton")->isVisibleTo(&w));
    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());

    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet: 1 Bild geschrieben, 2 Dateien konnten "
                               "nicht konvertiert werden");
    EXPECT_TRUE(w.statusText().contains("2 Dateien konnten nicht konvertiert werden"))
        << w.statusText().toStdString();
    EXPECT_TRUE(w.findChild<QToolButton*>("FehlerlisteButton")->isVisibleTo(&w));
    ASSERT_EQ(w.failures().entries().size(), 2u);
    for (const FailureList::Entry& entry : w.failures().entries()) {
        EXPECT_TRUE(entry.path.endsWith("12346.img") || entry.path.endsWith("12347.img"));
        EXPECT_FALSE(entry.reason.contains(entry.path)) << entry.reason.toStdString();
        EXPECT_FALSE(entry.reason.contains("frames")) << entry.reason.toStdString();
    }

    item("Fehlerliste1")->trigger();
    auto* dialog = w.findChild<FailureDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    const QString shown = dialog->shownText();
    EXPECT_EQ(shown.count("12346.img"), 1);
    EXPECT_EQ(shown.count("12347.img"), 1);
    EXPECT_FALSE(shown.contains("12345.img"));
    dialog->findChild<QPushButton*>("AllesKopieren")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), shown);

    // The next run starts a list of its own.
    shell->folderAnswers = {Q(dir / "empty")};
    QDir().mkpath(Q(dir / "empty"));
    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(w.failures().empty());
    EXPECT_TRUE(w.statusText().startsWith("Nichts gefunden")) << w.statusText().toStdString();
    EXPECT_FALSE(item("Fehlerliste1")->isEnabled());
    EXPECT_FALSE(w.findChild<QToolButton*>("FehlerlisteButton")->isVisibleTo(&w));
}

// With deletion on, the end of the run tells what went and what stayed, and the list holds
// each kept file with its reason. A file of another mission under the product's name is
// refused: not drawn, kept, and counted apart from the failures.
TEST_F(RunEndTest, ADeletionRunCountsKeptAndRefusedFilesApartFromFailures) {
    const QString folder = galileoFolder();
    // Write-protected: whatever its decoder proves, the gate keeps it.
    std::filesystem::permissions(dir / "frames/12345.img", std::filesystem::perms::owner_read);
    WriteBytes(dir / "frames/99999.img", std::vector<std::uint8_t>(4000, 0));
    shell->folderAnswers = {folder};
    TVoyagermain& w = open();
    item("rohdatenloeschen")->trigger();
    item("Pause1")->trigger();
    item("galileo")->trigger();
    Settle(100);
    ASSERT_TRUE(w.runActive());
    EXPECT_EQ(w.deletionText(), QString::fromUtf8("Rohdaten werden gelöscht"));
    item("Pause1")->trigger();
    ASSERT_TRUE(waitForIdle());

    EXPECT_TRUE(QFile::exists(png()));
    EXPECT_TRUE(QFile::exists(Q(dir / "frames/12345.img")));
    EXPECT_TRUE(QFile::exists(Q(dir / "frames/99999.img")));
    EXPECT_FALSE(QFile::exists(Q(dir / "frames/99999.png")));
    EXPECT_EQ(w.statusText(),
              QString::fromUtf8(
                  "1 Bild geschrieben, keine Fehler. Rohdateien: 0 gelöscht, 1 behalten (Gründe in "
                  "der Fehlerliste). 1 Datei gehört nicht zu diesem Produkt (behalten)"));
    EXPECT_EQ(w.deletionText(), QString::fromUtf8("Rohdaten werden gelöscht"));
    EXPECT_EQ(w.failures().failedCount(), 0);
    EXPECT_EQ(w.failures().keptCount(), 1);
    EXPECT_EQ(w.failures().notProductCount(), 1);
    EXPECT_TRUE(w.findChild<QToolButton*>("FehlerlisteButton")->isVisibleTo(&w));

    item("Fehlerliste1")->trigger();
    const QStringList lines =
        w.findChild<FailureDialog*>()->shownText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(Q(dir / "frames/12345.img") + "\tBehalten: "))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], Q(dir / "frames/99999.img") +
                            "\tKeine Datei dieses Produkts; nicht konvertiert, behalten");

    // Switched off, the next run says nothing of deletion.
    item("rohdatenloeschen")->trigger();
    EXPECT_TRUE(w.deletionText().isEmpty());
    std::filesystem::remove(dir / "frames/99999.img");
    shell->folderAnswers = {folder};
    item("galileo")->trigger();
    ASSERT_TRUE(waitForIdle());
    // The picture is there already: nothing written, and nothing said of deletion.
    EXPECT_TRUE(w.statusText().startsWith("0 Bilder geschrieben, "))
        << w.statusText().toStdString();
    EXPECT_TRUE(w.statusText().endsWith("keine Fehler")) << w.statusText().toStdString();
}

} // namespace
} // namespace halvorin::test
