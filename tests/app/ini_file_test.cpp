/*
 * Checks that settings can be changed in an ini file shared with other programs without disturbing
 * their lines. Text enters through fromText or load, lookups and writes work on it in memory, and
 * text or save gives it back, so the tests of writing mostly compare the full bytes. The integer
 * conversion is then tested by itself.
 */
#include "ini_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {

// Holds what a rewrite could easily lose: a comment, a line without "=", blank lines, a lower-case
// key and blanks around a value.
const QByteArray kShared = "; written by another program\n"
                           "[Other]\n"
                           "Colour=blue\n"
                           "just a line without a key\n"
                           "\n"
                           "[Einstellungen]\n"
                           "png=0\n"
                           "Lastdir = /data/vol 1 \n"
                           "\n"
                           "[Tail]\n"
                           "x=1\n";

TEST(IniFile, MatchesSectionsAndKeysWithoutRegardToCase) {
    const IniFile ini = IniFile::fromText(kShared);
    EXPECT_EQ(ini.value("einstellungen", "PNG"), QString("0"));
    // Blanks around the value are trimmed; the one inside "vol 1" stays.
    EXPECT_EQ(ini.value("EINSTELLUNGEN", "lastDIR"), QString("/data/vol 1"));
    EXPECT_EQ(ini.value("other", "colour"), QString("blue"));
    // Colour exists only in [Other]: a lookup stays in its section, and a missing key gives no
    // value rather than an empty string.
    EXPECT_FALSE(ini.value("Einstellungen", "Colour"));
    EXPECT_FALSE(ini.value("Missing", "x"));
}

TEST(IniFile, ChangingOneKeyLeavesEveryOtherLineAsItWas) {
    IniFile ini = IniFile::fromText(kShared);
    ini.writeString("EINSTELLUNGEN", "PNG", "1");
    QByteArray expected = kShared;
    expected.replace("png=0", "png=1"); // the file's own spelling of the key stays
    EXPECT_EQ(ini.text(), expected);
}

TEST(IniFile, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEndOfTheFile) {
    IniFile ini = IniFile::fromText(kShared);
    // GIF goes ahead of the blank line before [Tail], which keeps the gap between the sections.
    ini.writeString("Einstellungen", "GIF", "0");
    ini.writeString("Voyagermain", "Width", "862");
    EXPECT_EQ(ini.text(), "; written by another program\n"
                          "[Other]\n"
                          "Colour=blue\n"
                          "just a line without a key\n"
                          "\n"
                          "[Einstellungen]\n"
                          "png=0\n"
                          "Lastdir = /data/vol 1 \n"
                          "GIF=0\n"
                          "\n"
                          "[Tail]\n"
                          "x=1\n"
                          "[Voyagermain]\n"
                          "Width=862\n");
}

// The added line takes its ending from the file; a bare \n would leave mixed line ends.
TEST(IniFile, KeepsWindowsLineEnds) {
    IniFile ini = IniFile::fromText("[A]\r\nx=1\r\n");
    ini.writeString("a", "y", "2");
    EXPECT_EQ(ini.text(), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST(IniFile, AValueWithALineBreakCannotPlantKeys) {
    IniFile ini;
    ini.writeString("Einstellungen", "Lastdir", "/x\n[Einstellungen]\nRohdaten=1");
    // The whole value is dropped, not cut to "/x", yet the key is present with an empty value.
    EXPECT_EQ(ini.value("Einstellungen", "Lastdir"), QString());
    EXPECT_FALSE(ini.value("Einstellungen", "Rohdaten"));
}

TEST(IniFile, LinesThatAreNotUtf8SurviveByteForByte) {
    // The single byte 0xFC is not valid UTF-8 here, so decoding and re-encoding the file would
    // destroy it. The new line alone is encoded as UTF-8.
    const QByteArray latin1 = "[Other]\nName=M\xfcnchen\n";
    IniFile ini = IniFile::fromText(latin1);
    ini.writeString("Einstellungen", "Lastdir", QString::fromUtf8("/home/jö"));
    EXPECT_EQ(ini.text(), latin1 + "[Einstellungen]\nLastdir=/home/j\xc3\xb6\n");
}

TEST(IniFile, SavesAndLoads) {
    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "a.ini").string());
    EXPECT_TRUE(IniFile::load(path).text().isEmpty()); // a missing file reads as empty

    IniFile ini;
    ini.writeInteger("S", "k", -7);
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(IniFile::load(path).readInteger("s", "K", 0), -7);

    // Saving does not create missing folders; it returns false.
    const QString inMissingFolder = QString::fromStdString((dir / "no/such/a.ini").string());
    EXPECT_FALSE(ini.save(inMissingFolder));
}

TEST(IniFile, ReadsIntegersWithTheirFallback) {
    // An empty value is no integer and gives the fallback, just as an absent key does.
    const IniFile ini = IniFile::fromText("[S]\nhex=0x1\nword=yes\nempty=\n");
    EXPECT_EQ(ini.readInteger("S", "hex", 5), 1);
    EXPECT_EQ(ini.readInteger("S", "word", 5), 5);
    EXPECT_EQ(ini.readInteger("S", "empty", 5), 5);
    EXPECT_EQ(ini.readInteger("S", "missing", 5), 5);
}

TEST(ParseIniInteger, FollowsTheIntegerConversionOfTheSettings) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // The prefixes 0x, $ and x mean hexadecimal, with any sign before them. Hexadecimal may fill
    // all 32 bits and wraps, so 0xFFFFFFFF is -1, whereas decimal 2147483648 is out of range.
    // Leading blanks are accepted, trailing ones are not.
    const Case cases[] = {
        {"0", 0},
        {"1", 1},
        {"-12", -12},
        {"+3", 3},
        {"  7", 7},
        {"0x1", 1},
        {"0X1f", 31},
        {"$FF", 255},
        {"x10", 16},
        {"-$10", -16},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"0x100000000", std::nullopt},
        {"yes", std::nullopt},
        {"", std::nullopt},
        {"1.5", std::nullopt},
        {"7 ", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
}

} // namespace
} // namespace halvorin
