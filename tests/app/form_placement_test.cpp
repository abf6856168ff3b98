#include "form_placement.h"
#include "ini_file.h"
#include "temp_dir.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace halvorin {
namespace {

const QSize kScreen(1920, 1080);

TEST(ClampPlacement, KeepsTheWindowOnTheScreen) {
    struct Case {
        Placement stored, expected;
    };
    const Case cases[] = {
        {{862, 926, 332, 155}, {862, 926, 332, 155}},
        {{5000, 926, 332, 155}, {1888, 926, 332, 155}},
        {{10, 926, 332, 155}, {32, 926, 332, 155}},
        {{862, 5000, 332, 155}, {862, 1048, 332, 155}},
        {{862, 3, 332, 155}, {862, 32, 332, 155}},
        {{862, 926, -200, 155}, {862, 926, 0, 155}},
        {{862, 926, 3000, 155}, {862, 926, 1888, 155}},
        {{862, 926, 332, -5}, {862, 926, 332, 0}},
        {{862, 926, 332, 2000}, {862, 926, 332, 1048}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampPlacement(c.stored, kScreen), c.expected)
            << c.stored.width << "x" << c.stored.height << "+" << c.stored.left << "+"
            << c.stored.top;
}

TEST(ClampPlacement, OnATinyScreenTheWidthEndsAtItsLowerLimitAndTheHeightAtItsUpper) {
    const Placement p = ClampPlacement({100, 100, 0, 0}, QSize(40, 40));
    EXPECT_EQ(p.width, 32);
    EXPECT_EQ(p.height, 8);
}

TEST(ReadPlacement, MissingOrNonIntegerValuesKeepTheCurrentOnes) {
    const IniFile ini = IniFile::fromText("[voyagermain]\nWidth=700\nHeight=tall\nLeft=0x10\n");
    const Placement p = ReadPlacement(ini, "Voyagermain", {862, 926, 332, 155});
    EXPECT_EQ(p, (Placement{700, 926, 16, 155}));
}

TEST(FormPlacement, SaveAndLoadRoundTripWithoutTouchingOtherSections) {
    test::TempDir dir;
    const QString file = QString::fromStdString((dir / "s.ini").string());
    test::WriteText(dir / "s.ini", "[Einstellungen]\nJPG=1\n");

    QWidget saved;
    saved.setObjectName("Voyagermain");
    saved.resize(640, 480);
    saved.move(20, 30);
    ASSERT_TRUE(SaveFormPlacement(saved, file));
    EXPECT_EQ(IniFile::load(file).value("Einstellungen", "JPG"), QString("1"));

    QWidget loaded;
    loaded.setObjectName("Voyagermain");
    loaded.resize(100, 100);
    LoadFormPlacement(loaded, file, kScreen);
    EXPECT_EQ(PlacementOf(loaded), (Placement{640, 480, 20, 30}));
}

TEST(FormPlacement, LoadClampsStoredValuesAgainstTheScreen) {
    test::TempDir dir;
    const QString file = QString::fromStdString((dir / "s.ini").string());
    test::WriteText(dir / "s.ini", "[Voyagermain]\nWidth=5000\nHeight=10\nLeft=-200\nTop=3000\n");
    QWidget window;
    window.setObjectName("Voyagermain");
    LoadFormPlacement(window, file, kScreen);
    EXPECT_EQ(PlacementOf(window), (Placement{1888, 32, 0, 1048}));
}

} // namespace
} // namespace halvorin
