// The window's words for a failed file, and the list that keeps each failed file once.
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
