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
    EXPECT_TRUE(options.lastdir.isEmpty());
}

TEST(StoredOptions, FlagsAreIntegersAndAnythingElseKeepsTheDefault) {
    const IniFile ini = IniFile::fromText("[Einstellungen]\n"
                                          "PNG=yes\n"    // not an integer: default (on)
                                          "JPG=0x1\n"    // hexadecimal
                                          "GIF=$0\n"     // hexadecimal zero
                                          "Rohdaten=7\n" // any non-zero value
                                          "Helligkeit=\n"
                                          "Lastdir=/data/vg 1\n");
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
    options.run = {.jpg = true, .gif = false, .png = false, .deleteRaw = true, .stretch = false};
    options.lastdir = "/data";
    IniFile ini = IniFile::fromText("[Voyagermain]\nWidth=862\n");
    WriteStoredOptions(ini, options);
    EXPECT_EQ(ini.text(), "[Voyagermain]\nWidth=862\n"
                          "[Einstellungen]\nPNG=0\nJPG=1\nGIF=0\nRohdaten=1\nHelligkeit=0\n"
                          "Lastdir=/data\n");
}

} // namespace
} // namespace halvorin
