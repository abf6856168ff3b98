// What the caption and the status bar say when a run has ended, for every way it can end.
#include "run_summary_text.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {

struct Counts {
    std::size_t pictures = 0, failed = 0, deleted = 0, kept = 0, notProduct = 0;
    std::size_t alreadyDone = 0, passedOver = 0, incomplete = 0, decompressed = 0;
};

// A run's summary whose listed files are those it counted.
RunSummary Summary(const Counts& c) {
    RunSummary s;
    s.pictures = c.pictures;
    s.failed = c.failed;
    s.deleted = c.deleted;
    s.kept = c.kept;
    s.notProduct = c.notProduct;
    s.alreadyDone = c.alreadyDone;
    s.passedOver = c.passedOver;
    s.incomplete = c.incomplete;
    s.decompressed = c.decompressed;
    s.files = c.pictures + c.failed + c.notProduct + c.alreadyDone + c.passedOver + c.incomplete;
    return s;
}

RunEndFacts Facts(bool deletionOn = false, qsizetype folders = 0) {
    return {deletionOn, folders, 0, QStringLiteral("Galileo"), QStringLiteral("/data/gll")};
}

// The status bar at the end of a conversion run: the run's own counts, deletion named only
// where it was on or did something, refused files apart from the failed ones.
TEST(EndCountsText, CountsEveryOutcomeOfARun) {
    const struct {
        Counts counts;
        bool deletionOn;
        const char* text;
    } cases[] = {
        {{.pictures = 1}, false, "1 Bild geschrieben, keine Fehler"},
        {{.failed = 2}, false, "0 Bilder geschrieben, 2 Dateien konnten nicht konvertiert werden"},
        {{.pictures = 3, .failed = 1, .deleted = 2, .kept = 1},
         true,
         "3 Bilder geschrieben, 1 Datei konnte nicht konvertiert werden. Rohdateien: 2 gelöscht, 1 "
         "behalten (Gründe in der Fehlerliste)"},
        {{.pictures = 2, .deleted = 2},
         true,
         "2 Bilder geschrieben, keine Fehler. Rohdateien: 2 gelöscht, keine behalten"},
        // Switched off during the run after it had deleted: what it did is still told.
        {{.pictures = 2, .deleted = 1},
         false,
         "2 Bilder geschrieben, keine Fehler. Rohdateien: 1 gelöscht, keine behalten"},
        {{.pictures = 1, .notProduct = 3},
         false,
         "1 Bild geschrieben, keine Fehler. 3 Dateien gehören nicht zu diesem Produkt (behalten)"},
        {{.alreadyDone = 4},
         false,
         "0 Bilder geschrieben, 4 Dateien waren schon konvertiert, "
         "keine Fehler"},
        {{.pictures = 1, .alreadyDone = 1, .passedOver = 2},
         false,
         "1 Bild geschrieben, 1 Datei war schon konvertiert, keine Fehler. 2 Dateien übergangen "
         "(passender Name, aber keine Eingabe dieses Befehls)"},
        {{.incomplete = 1},
         true,
         "0 Bilder geschrieben, 1 Bild ist unvollständig, keine Fehler. "
         "Rohdateien: 0 gelöscht, keine behalten"},
        // Nothing of the product: an empty folder, or only files the command passes over.
        {{}, false, "Nichts gefunden: keine Datei für Galileo in /data/gll"},
        {{.passedOver = 2},
         true,
         "Nichts gefunden: keine Datei für Galileo in /data/gll. 2 Dateien übergangen (passender "
         "Name, aber keine Eingabe dieses Befehls)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndCountsText(Summary(c.counts), Facts(c.deletionOn)), QString::fromUtf8(c.text));
}

// An unreadable folder is a failure of the run, but no file: it is counted as a folder.
TEST(EndCountsText, AnUnreadableFolderIsCountedAsAFolder) {
    const RunSummary s = Summary({.pictures = 2, .failed = 2});
    EXPECT_EQ(EndCountsText(s, Facts(false, 1)),
              QString::fromUtf8("2 Bilder geschrieben, 1 Datei konnte nicht konvertiert werden, "
                                "1 Ordner konnte nicht gelesen werden"));
    RunSummary onlyFolder;
    onlyFolder.failed = 1;
    EXPECT_EQ(EndCountsText(onlyFolder, Facts(false, 1)),
              QString::fromUtf8("Nichts gefunden: keine Datei für Galileo in /data/gll. 1 Ordner "
                                "konnte nicht gelesen werden"));
}

// A cancelled run says how far it got, in the caption and before its counts.
TEST(EndCountsText, ACancelledRunSaysHowFarItGot) {
    RunSummary cut = Summary({.pictures = 4, .incomplete = 1, .decompressed = 2});
    cut.files = 40;
    cut.cancelled = true;
    RunEndFacts facts = Facts();
    facts.done = 5;
    EXPECT_EQ(EndCountsText(cut, facts),
              QString::fromUtf8("Abgebrochen nach 5 von 40 Dateien: 4 Bilder geschrieben, 2 Bilder "
                                "dekomprimiert, 1 Bild ist unvollständig, keine Fehler"));
    EXPECT_EQ(EndCaption(cut, facts), "Konvertierung abgebrochen nach 5 von 40 Dateien");
    RunSummary searching;
    searching.cancelled = true;
    EXPECT_EQ(EndCaption(searching, facts), "Konvertierung abgebrochen bei der Suche");
}

TEST(EndCaption, SaysThatTheRunEndedWithItsMainCounts) {
    const struct {
        Counts counts;
        const char* caption;
    } cases[] = {
        {{.pictures = 3}, "Konvertierung beendet: 3 Bilder geschrieben, keine Fehler"},
        {{.pictures = 1, .failed = 1},
         "Konvertierung beendet: 1 Bild geschrieben, 1 Datei konnte nicht konvertiert werden"},
        {{}, "Konvertierung beendet: nichts gefunden"},
        {{.passedOver = 3}, "Konvertierung beendet: nichts gefunden"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndCaption(Summary(c.counts), Facts()), QString::fromUtf8(c.caption));
}

// The first pass hands its files to the script: it says how many, and what it found done.
TEST(PassEndText, SaysWhatWasHandedToTheScript) {
    const auto pass = [](std::size_t files, std::size_t queued, std::size_t failed) {
        RunSummary s;
        s.files = files;
        s.queued = queued;
        s.failed = failed;
        return s;
    };
    const struct {
        RunSummary summary;
        const char* caption;
        const char* text;
    } cases[] = {
        {pass(3, 3, 0), "3 von 3 Dateien werden dekomprimiert", "3 Dateien an pcdcomp übergeben"},
        {pass(5, 2, 1), "2 von 5 Dateien werden dekomprimiert",
         "2 Dateien an pcdcomp übergeben, 2 Dateien waren schon dekomprimiert, 1 Datei konnte "
         "nicht konvertiert werden"},
        {pass(2, 0, 0), "Nichts zu dekomprimieren: alles schon entpackt",
         "2 Dateien waren schon dekomprimiert"},
        {pass(0, 0, 0), "Dekomprimierung: nichts gefunden",
         "Nichts gefunden: keine komprimierte Datei (.imq) in /data/gll"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PassEndCaption(c.summary, Facts()), QString::fromUtf8(c.caption));
        EXPECT_EQ(PassEndText(c.summary, Facts()), QString::fromUtf8(c.text));
    }
}

} // namespace
} // namespace halvorin
