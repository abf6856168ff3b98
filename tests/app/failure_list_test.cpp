// The window's words for a failed or kept file, and the list that keeps each such file once.
#include "failure_list.h"
#include "natural_order.h"
#include "problem_text.h"
#include "qt_translations.h"
#include "temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace halvorin::test {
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

// Within each group the list goes by path, as a user counts, whatever order files ended in.
TEST(FailureList, EachGroupIsSortedByPath) {
    FailureList list;
    for (const char* path : {"/d/f10.img", "/d/F2.img", "/c/z.img", "/d/f1.img"})
        list.add(Report(path, Problem::NoImage));
    list.add(Report("/a/k.img", Problem::Kept, 0, "kept: k"));
    QStringList paths;
    for (const FailureList::Entry* e : list.sorted()) paths << e->path;
    EXPECT_EQ(paths, (QStringList{"/c/z.img", "/d/f1.img", "/d/F2.img", "/d/f10.img", "/a/k.img"}));
}

// An unreadable folder is listed and counted as a folder, not as a file.
TEST(FailureList, AnUnreadableFolderIsCalledAFolder) {
    FailureList list;
    list.add(Report("/data/locked", Problem::FolderUnreadable, EACCES));
    list.add(Report("/data/x.img", Problem::NoImage));
    EXPECT_EQ(list.failedCount(), 2);
    EXPECT_EQ(list.folderCount(), 1);
    EXPECT_EQ(list.summary(), "1 Datei konnte nicht konvertiert werden, 1 Ordner konnte nicht "
                              "gelesen werden");
    EXPECT_EQ(FailureList::kindText(list.entries()[0]), "Ordner nicht lesbar");
    EXPECT_EQ(FailureList::kindText(list.entries()[1]), "Kein Bild");
}

// A second pass reads the .xxx its first pass decompressed; the user has the .imq, and the
// list names that, saying which file was read.
TEST(FailureList, ASecondPassFailureNamesTheUsersCompressedFile) {
    TempDir dir;
    WriteText(dir / "C1234.IMQ", "compressed");
    WriteText(dir / "C1234.xxx", "decompressed");
    WriteText(dir / "C9.xxx", "no .imq beside it");
    const QString folder = QString::fromStdString(dir.path().string());
    FailureList list;
    list.add(Report(folder + "/C1234.xxx", Problem::NoImage));
    list.add(Report(folder + "/C9.xxx", Problem::NoImage));
    ASSERT_EQ(list.entries().size(), 2u);
    EXPECT_EQ(list.entries()[0].path, folder + "/C1234.IMQ");
    EXPECT_TRUE(list.entries()[0].reason.endsWith("(gelesen aus der entpackten Datei C1234.xxx)"))
        << list.entries()[0].reason.toStdString();
    EXPECT_EQ(list.entries()[1].path, folder + "/C9.xxx");
    // Reported again under the .xxx, it is still the one entry.
    list.add(Report(folder + "/C1234.xxx", Problem::Incomplete));
    EXPECT_EQ(list.entries().size(), 2u);
}

TEST(NaturalOrder, CountsDigitRunsByValueAndIgnoresCase) {
    const struct {
        const char* a;
        const char* b;
    } ordered[] = {{"f2", "f10"}, {"F2", "f10"},  {"a", "B"},         {"f9.png", "f10.png"},
                   {"x", "x1"},   {"f002", "f3"}, {"img7b", "img10a"}};
    for (const auto& c : ordered) {
        EXPECT_TRUE(NaturalLess(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(NaturalLess(c.b, c.a)) << c.b << " !< " << c.a;
    }
    EXPECT_FALSE(NaturalLess("same", "same"));
    EXPECT_NE(NaturalLess("f01", "f1"), NaturalLess("f1", "f01")) << "still one order";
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
} // namespace halvorin::test
