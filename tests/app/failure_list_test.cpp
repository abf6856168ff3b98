// The window's words for a failed or kept file, and the list that keeps each such file once.
#include "failure_list.h"
#include "problem_text.h"
#include "qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace halvorin {
namespace {

ReportedProblem Report(const QString& path, Problem problem, int error = 0,
                       const QString& detail = {}, bool structured = true) {
    return {path, problem, error, detail, structured};
}

TEST(ProblemText, EveryKindIsWordedInGermanWithoutThePathOrTheEnglishDetail) {
    const struct {
        Problem problem;
        int error;
        const char* words;
    } cases[] = {
        {Problem::CannotRead, ENOENT, "kann nicht gelesen werden"},
        {Problem::TooLarge, 0, "größer"},
        {Problem::NoImage, 0, "kein verwertbares Bild"},
        {Problem::Incomplete, 0, "unvollständig"},
        {Problem::CannotWrite, ENOSPC, "kann nicht geschrieben werden"},
        {Problem::MissingCompanion, 0, "zugehörige Datei fehlt"},
        {Problem::FolderUnreadable, EACCES, "Ordner kann nicht gelesen werden"},
        {Problem::DecompressionFailed, 0, "nicht entpackt werden"},
    };
    for (const auto& c : cases) {
        const QString text =
            ProblemText(Report("/data/vg/C1.IMQ", c.problem, c.error, "file larger than 2 GiB"));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.words))) << text.toStdString();
        EXPECT_FALSE(text.contains("/data/vg")) << text.toStdString();
        EXPECT_FALSE(text.contains("larger")) << text.toStdString();
        if (c.error != 0) {
            EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(c.error))))
                << text.toStdString();
        }
    }
}

TEST(ProblemText, AReportWithoutAKindKeepsItsOwnReason) {
    EXPECT_EQ(ProblemText(Report("/x", Problem::Other, 0, "odd label", false)),
              "Die Datei kann nicht konvertiert werden: odd label");
    EXPECT_EQ(ProblemText(Report("/x", Problem::Other)), "Die Datei kann nicht konvertiert werden");
}

// Files left in place are no failures: each says so, a kept one with the gate's reason.
TEST(ProblemText, KeptAndRefusedFilesSayTheyStayed) {
    EXPECT_EQ(
        ProblemText(Report("/x", Problem::NotThisProduct, 0, "not a file of this product; kept")),
        "Keine Datei dieses Produkts; nicht konvertiert, behalten");
    EXPECT_EQ(ProblemText(Report("/x", Problem::Kept, 0, "kept: C1.IMG: write-protected")),
              "Behalten: C1.IMG: write-protected");
    // A reason that does not open with the run's word is given whole; none at all is no
    // dangling colon.
    EXPECT_EQ(ProblemText(Report("/x", Problem::Kept, 0, "the image is incomplete")),
              "Behalten: the image is incomplete");
    EXPECT_EQ(ProblemText(Report("/x", Problem::Kept)), "Behalten");
}

// "Alles erkennen" says what it took the file for, after the reason.
TEST(ProblemText, ARecognisedFileNamesItsProduct) {
    ReportedProblem report = Report("/x/N1.IMG", Problem::NoImage);
    report.product = "Cassini RAW";
    EXPECT_EQ(ProblemText(report), QString::fromUtf8("Die Datei enthält kein verwertbares Bild "
                                                     "(erkannt als Cassini RAW)"));
}

TEST(FailureList, EachFileOnceAndTheReportWithItsKindWins) {
    FailureList list;
    list.add(Report("/a", Problem::Other, 0, "/a: file larger than 2 GiB", false));
    list.add(Report("/a", Problem::TooLarge));
    list.add(Report("/b", Problem::CannotRead, ENOENT));
    list.add(Report("/b", Problem::Other, 0, "No such file", false)); // the kind stays
    list.add(Report("/c", Problem::Incomplete));
    ASSERT_EQ(list.entries().size(), 3u);
    EXPECT_EQ(list.entries()[0].reason, ProblemText(Report("/a", Problem::TooLarge)));
    EXPECT_EQ(list.entries()[1].reason, ProblemText(Report("/b", Problem::CannotRead, ENOENT)));
    EXPECT_EQ(list.failedCount(), 2);
    EXPECT_EQ(list.incompleteCount(), 1);
    EXPECT_EQ(list.text(), "/a\t" + list.entries()[0].reason + "\n/b\t" + list.entries()[1].reason +
                               "\n/c\t" + list.entries()[2].reason + "\n");
}

// Kept and refused files are listed apart from failures: counted on their own, and after
// the failures and incomplete pictures, whatever order they arrived in.
TEST(FailureList, KeptAndRefusedFilesAreListedApartAfterTheFailures) {
    FailureList list;
    list.add(Report("/k", Problem::Kept, 0, "kept: k: its bytes are not accounted for"));
    list.add(Report("/n", Problem::NotThisProduct, 0, "not a file of this product; kept"));
    list.add(Report("/i", Problem::Incomplete));
    list.add(Report("/f", Problem::NoImage));
    EXPECT_EQ(list.failedCount(), 1);
    EXPECT_EQ(list.incompleteCount(), 1);
    EXPECT_EQ(list.keptCount(), 1);
    EXPECT_EQ(list.notProductCount(), 1);
    QStringList paths;
    for (const QString& line : list.text().split(u'\n', Qt::SkipEmptyParts))
        paths << line.section(u'\t', 0, 0);
    EXPECT_EQ(paths, (QStringList{"/f", "/i", "/k", "/n"}));
    EXPECT_EQ(list.summary(), QString::fromUtf8("1 Datei konnte nicht konvertiert werden, 1 Bild "
                                                "ist unvollständig, 1 Rohdatei behalten, 1 Datei "
                                                "gehört nicht zu diesem Produkt"));
}

// With deletion on the run reports an incomplete picture's raw file as kept too: the file
// stays listed once, as incomplete, and is counted among the kept ones.
TEST(FailureList, AnIncompletePictureWhoseRawFileWasKeptIsListedOnce) {
    for (const bool keptFirst : {false, true}) {
        SCOPED_TRACE(keptFirst ? "kept first" : "incomplete first");
        FailureList list;
        const ReportedProblem incomplete = Report("/i", Problem::Incomplete);
        const ReportedProblem kept =
            Report("/i", Problem::Kept, 0, "kept: the image is incomplete");
        list.add(keptFirst ? kept : incomplete);
        list.add(keptFirst ? incomplete : kept);
        list.add(kept); // a second word of the same changes nothing
        ASSERT_EQ(list.entries().size(), 1u);
        EXPECT_EQ(list.entries()[0].kind, FailureList::Kind::Incomplete);
        EXPECT_EQ(list.entries()[0].reason, ProblemText(incomplete) + "; Rohdatei behalten");
        EXPECT_EQ(list.incompleteCount(), 1);
        EXPECT_EQ(list.keptCount(), 1);
        EXPECT_EQ(list.failedCount(), 0);
    }
}

TEST(FailureList, SummaryCountsWithTheRightPlural) {
    const struct {
        int failed, incomplete;
        const char* summary;
    } cases[] = {
        {0, 0, ""},
        {1, 0, "1 Datei konnte nicht konvertiert werden"},
        {3, 0, "3 Dateien konnten nicht konvertiert werden"},
        {0, 1, "1 Bild ist unvollständig"},
        {2, 2, "2 Dateien konnten nicht konvertiert werden, 2 Bilder sind unvollständig"},
    };
    for (const auto& c : cases) {
        FailureList list;
        for (int i = 0; i < c.failed; ++i)
            list.add(Report("/f" + QString::number(i), Problem::NoImage));
        for (int i = 0; i < c.incomplete; ++i)
            list.add(Report("/i" + QString::number(i), Problem::Incomplete));
        EXPECT_EQ(list.summary(), QString::fromUtf8(c.summary));
    }
}

// Qt's own buttons and dialogs speak the user's language where Qt has a translation.
TEST(QtTranslations, GermanLocaleTranslatesQtsOwnTexts) {
    if (!QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
             .exists(QStringLiteral("qtbase_de.qm")))
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    const QString english = QCoreApplication::translate("QPlatformTheme", "&Yes");
    EXPECT_FALSE(InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Zulu)));
    ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::German)));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Ja");
    EXPECT_NE(english, "&Ja");
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(translator);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), english);
}

} // namespace
} // namespace halvorin
