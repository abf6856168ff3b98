/*
 * Feeds short INI texts to ReadStoredOptions and checks the resulting fields; WriteStoredOptions
 * is judged by the exact text it leaves or by reading that text back. The second argument of
 * ReadStoredOptions supplies the value for a key that is missing or is no integer, so {} stands
 * for the built-in defaults. Each test builds its own IniFile, so the tests share no state and can
 * run in any order.
 */
#include "ini_file.h"
#include "stored_options.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {

TEST(StoredOptions, AnEmptyFileGivesTheDefaults) {
    const StoredOptions options = ReadStoredOptions(IniFile(), {});
    EXPECT_TRUE(options.run.png);
    EXPECT_FALSE(options.run.jpg);
    EXPECT_FALSE(options.run.gif);
    EXPECT_FALSE(options.run.deleteRaw);
    EXPECT_FALSE(options.run.stretch);
    EXPECT_FALSE(options.run.png16);
    EXPECT_EQ(options.run.stretchMode, StretchMode::MinMax);
    EXPECT_TRUE(options.lastdir.isEmpty());
}

// A file from before the 16-bit and percentile options keeps every old value and gives the
// new ones their defaults; the new keys read like the old flags.
TEST(StoredOptions, OldFilesReadAndNewKeysFollowTheFlagRules) {
    // Neither PNG16 nor Perzentil appears here, which is what makes this an old file.
    const IniFile old = IniFile::fromText("[Einstellungen]\nPNG=1\nJPG=1\nGIF=0\nRohdaten=0\n"
                                          "Helligkeit=1\nLastdir=/data\n");
    const StoredOptions fromOld = ReadStoredOptions(old, {});
    EXPECT_TRUE(fromOld.run.png && fromOld.run.jpg && fromOld.run.stretch);
    EXPECT_FALSE(fromOld.run.png16);
    EXPECT_EQ(fromOld.run.stretchMode, StretchMode::MinMax);
    EXPECT_EQ(fromOld.lastdir, "/data");

    struct Case {
        const char* text;
        bool png16;
        StretchMode mode;
    };
    // Perzentil is an integer flag mapped to a mode: non-zero gives Percentile, zero gives MinMax.
    // Even the word "percentile" counts as no integer.
    const Case cases[] = {
        {"PNG16=1\nPerzentil=1\n", true, StretchMode::Percentile},
        {"PNG16=0x1\nPerzentil=$0\n", true, StretchMode::MinMax},
        {"PNG16=ja\nPerzentil=percentile\n", false, StretchMode::MinMax}, // no integers: defaults
    };
    for (const Case& c : cases) {
        const IniFile ini = IniFile::fromText(QByteArray("[Einstellungen]\n") + c.text);
        const StoredOptions options = ReadStoredOptions(ini, {});
        EXPECT_EQ(options.run.png16, c.png16) << c.text;
        EXPECT_EQ(options.run.stretchMode, c.mode) << c.text;
    }
}

TEST(StoredOptions, FlagsAreIntegersAndAnythingElseKeepsTheDefault) {
    const IniFile ini = IniFile::fromText("[Einstellungen]\n"
                                          "PNG=yes\n"    // not an integer: default (on)
                                          "JPG=0x1\n"    // hexadecimal
                                          "GIF=$0\n"     // hexadecimal zero
                                          "Rohdaten=7\n" // any non-zero value
                                          "Helligkeit=\n"
                                          "Lastdir=/data/vg 1\n");
    // GIF starts on here so that "$0" has to be parsed: if it were rejected, the default true
    // would stay and the GIF check below would fail.
    StoredOptions defaults;
    defaults.run.gif = true;
    const StoredOptions options = ReadStoredOptions(ini, defaults);
    EXPECT_TRUE(options.run.png);
    EXPECT_TRUE(options.run.jpg);
    EXPECT_FALSE(options.run.gif);
    EXPECT_TRUE(options.run.deleteRaw);
    EXPECT_FALSE(options.run.stretch);
    EXPECT_EQ(options.lastdir, "/data/vg 1");
}

TEST(StoredOptions, WritesFlagsAsOneAndZeroInTheirOrder) {
    StoredOptions options;
    // Designated initialisers must follow the declaration order, which differs from the order of
    // the keys in the file. png16 and stretchMode keep their defaults and come out as 0.
    options.run = {.jpg = true, .gif = false, .png = false, .deleteRaw = true, .stretch = false};
    options.lastdir = "/data";
    // A section that belongs to other code must survive the write unchanged.
    IniFile ini = IniFile::fromText("[Voyagermain]\nWidth=862\n");
    WriteStoredOptions(ini, options);
    EXPECT_EQ(ini.text(), "[Voyagermain]\nWidth=862\n"
                          "[Einstellungen]\nPNG=0\nJPG=1\nGIF=0\nRohdaten=1\nHelligkeit=0\n"
                          "PNG16=0\nPerzentil=0\nLastdir=/data\n");

    options.run.png16 = true;
    options.run.stretchMode = StretchMode::Percentile;
    // This write meets keys that already hold 0, so the old values must not win when read back.
    WriteStoredOptions(ini, options);
    const StoredOptions back = ReadStoredOptions(ini, {});
    EXPECT_TRUE(back.run.png16);
    EXPECT_EQ(back.run.stretchMode, StretchMode::Percentile);
}

// The output folder is kept once chosen, and cleared again, not left at the old one.
TEST(StoredOptions, OutputFolderIsKeptOnceChosen) {
    IniFile ini;
    StoredOptions options;
    options.outputFolder = "/scratch/pictures";
    WriteStoredOptions(ini, options);
    EXPECT_EQ(ReadStoredOptions(ini, {}).outputFolder, "/scratch/pictures");
    // An empty folder must still replace the stored one; skipping it on write would bring
    // "/scratch/pictures" back.
    options.outputFolder.clear();
    WriteStoredOptions(ini, options);
    EXPECT_EQ(ReadStoredOptions(ini, {}).outputFolder, "");
}

} // namespace
} // namespace halvorin
