// Version numbers, the server's version file, message texts and archive names.
#include "about_texts.h"
#include "archive_names.h"
#include "server_version.h"
#include "version.h"

#include <QDate>
#include <QTime>
#include <gtest/gtest.h>

namespace halvorin {
namespace {

// Checks the helpers behind the about box with fixed inputs: version text and number, the parser
// for the server's version file, localized messages, and the names and filters for saving the
// archive. The tests share no state and need no server. Installed and server version both end up
// as one double, with the minor in hundredths, so that they can be compared directly.
TEST(AboutVersion, TextAndNumberFromTheFourParts) {
    QString text;
    double number = 0;
    ASSERT_TRUE(GetVersionString(text, ProgramVersion{1, 6, 0, 0}));
    ASSERT_TRUE(GetVersionNumber(number, ProgramVersion{1, 6, 0, 0}));
    EXPECT_EQ(text, "1.6.0 Build: 0");
    // The minor counts in hundredths, so 1.6 becomes 1.06 and not 1.6.
    EXPECT_EQ(number, 1.06);

    ASSERT_TRUE(GetVersionString(text, ProgramVersion{2, 12, 3, 45}));
    EXPECT_EQ(text, "2.12.3 Build: 45");
}

// Without a version argument the text comes from the version built into the program, so this
// expectation has to change with the project version.
TEST(AboutVersion, BuildVersionIsTheProjectVersion) {
    QString text;
    ASSERT_TRUE(GetVersionString(text));
    EXPECT_EQ(text, "1.6.0 Build: 0");
}

TEST(AboutVersion, MissingVersionLeavesTheArgumentsUnchanged) {
    QString text = "before";
    double number = 7.5;
    EXPECT_FALSE(GetVersionString(text, std::nullopt));
    EXPECT_FALSE(GetVersionNumber(number, std::nullopt));
    EXPECT_EQ(text, "before");
    EXPECT_EQ(number, 7.5);
}

// The check compares the two numbers exactly, so every version must read back from its version
// file as the very same double (1 + 14 / 100.0 would not equal "1,14").
TEST(AboutVersion, EveryMinorMatchesItsVersionFile) {
    for (int major = 0; major < 30; ++major) {
        for (int minor = 0; minor < 100; ++minor) {
            double installed = 0;
            ASSERT_TRUE(GetVersionNumber(installed, ProgramVersion{major, minor, 0, 0}));
            // The minor is padded to two digits, 6 giving "1,06". Unpadded, "1,6" would read as
            // 1.6, which is the number of minor 60.
            const QByteArray file = QByteArray::number(major) + ',' +
                                    QByteArray::number(minor).rightJustified(2, '0') + "\r\n";
            EXPECT_EQ(ParseServerVersion(file), installed) << file.constData();
        }
    }
}

// The run has to start at the first character, so a leading blank or letter gives no version. The
// decimal sign is the comma: "1.07" ends at the point and reads as 1. Digits may be missing on one
// side of the comma, but a lone comma or a second one is refused.
TEST(AboutServerVersion, LongestRunOfDigitsAndCommas) {
    const struct {
        const char* text;
        std::optional<double> version;
    } cases[] = {
        {"1,06\r\n", 1.06},
        {"1,07", 1.07},
        {"1.07", 1.0},
        {"2", 2.0},
        {"1,5 beta", 1.5},
        {",5", 0.5},
        {"3,", 3.0},
        {"", std::nullopt},
        {"1,0,6", std::nullopt},
        {",", std::nullopt},
        {" 1,06", std::nullopt},
        {"v1,06", std::nullopt},
        {"<html>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseServerVersion(c.text), c.version) << c.text;
}

TEST(AboutTexts, NumbersUseTheLocalesSeparatorAndTwoDecimals) {
    EXPECT_EQ(FormatVersionNumber(1.06, QLocale(QLocale::German)), "1,06");
    EXPECT_EQ(FormatVersionNumber(1.0, QLocale(QLocale::German)), "1,00");
    EXPECT_EQ(FormatVersionNumber(1.06, QLocale(QLocale::English)), "1.06");
    // No thousands separator, although German would normally write 1.234,50.
    EXPECT_EQ(FormatVersionNumber(1234.5, QLocale(QLocale::German)), "1234,50");
}

TEST(AboutTexts, FillMessagePutsValuesInOrder) {
    EXPECT_EQ(FillMessage(GermanAboutTexts().upgradeQuestion, {"1,06", "1,00"}),
              "Version 1,06, auf dem Server ist 1,00.\nAktualisieren?");
    EXPECT_EQ(FillMessage(EnglishAboutTexts().progress, {"10", "20"}), "10 of 20 Bytes downloaded");
    // Here %d is a placeholder and takes the value, while %x and a lone percent sign stay as text.
    EXPECT_EQ(FillMessage("100%d %x %", {"5"}), "1005 %x %");
}

TEST(AboutTexts, OnlyGermanKeepsTheGermanTexts) {
    EXPECT_EQ(AboutTextsFor(0).connectionError, "Problem beim Verbinden mit dem Server");
    EXPECT_EQ(AboutTextsFor(1).connectionError, "Error when connecting the server!");
    EXPECT_EQ(AboutTextsFor(2).connectionError, "Error when connecting the server!");
}

TEST(AboutTexts, FileDateLeavesOutTheTimeOnlyAtMidnight) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const QDate day(2023, 12, 24);
    EXPECT_EQ(FormatFileDate(QDateTime(day, QTime(13, 5, 9)), german), "24.12.23 13:05:09");
    EXPECT_EQ(FormatFileDate(QDateTime(day, QTime(0, 0)), german), "24.12.23");
    // One millisecond past midnight already counts as a time, though it prints as 00:00:00.
    EXPECT_EQ(FormatFileDate(QDateTime(day, QTime(0, 0, 0, 1)), german), "24.12.23 00:00:00");
}

// The extension starts at the last dot after the last slash: the dot in the folder a.b is left
// alone, and update.tar.gz loses just .gz.
TEST(AboutArchiveNames, ExtensionReplacedInTheFileNameOnly) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/tmp/update.bin", "/tmp/update.zip"},
        {"/tmp/update", "/tmp/update.zip"},
        {"/tmp/a.b/update", "/tmp/a.b/update.zip"},
        {"/tmp/update.tar.gz", "/tmp/update.tar.zip"},
        {"halvorin", "halvorin.zip"},
        {"/tmp/update.zip", "/tmp/update.zip"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChangeExtension(c.path, ".zip"), c.expected) << c.path;
}

TEST(AboutArchiveNames, SaveFilterInQtForm) {
    // The label already carries its pattern in parentheses, so nothing is added. "Archive" below
    // has none and gets its patterns appended, with blanks in place of semicolons.
    EXPECT_EQ(QtFileFilter("Alles (*.*)|*.*"), "Alles (*.*)");
    EXPECT_EQ(QtFileFilter("Anything (*.*)|*.*"), "Anything (*.*)");
    EXPECT_EQ(QtFileFilter("Archive|*.zip;*.ZIP|Alles (*.*)|*.*"),
              "Archive (*.zip *.ZIP);;Alles (*.*)");
}

TEST(AboutArchiveNames, ProposedBesideTheProgramUnlessItsFolderIsReadOnly) {
    EXPECT_EQ(ProposedArchivePath("/opt/halvorin/halvorin", true, "/home/u/Downloads"),
              "/opt/halvorin/halvorin.zip");
    EXPECT_EQ(ProposedArchivePath("/usr/bin/halvorin", false, "/home/u/Downloads"),
              "/home/u/Downloads/halvorin.zip");
    // With no download folder to fall back on, the proposal stays beside the program even though
    // that folder is read-only.
    EXPECT_EQ(ProposedArchivePath("/usr/bin/halvorin", false, ""), "/usr/bin/halvorin.zip");
}

} // namespace
} // namespace halvorin
