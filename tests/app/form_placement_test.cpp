/*
 * Checks how a stored window rectangle becomes one that fits the screen: first the clamping on
 * plain numbers, then reading from ini text, then the whole path from one widget through a file to
 * another. Width and height exclude the frame, while left and top are those of the outer frame, so
 * the frame's margins count against the area.
 */
#include "form_placement.h"
#include "ini_file.h"
#include "temp_dir.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace halvorin {
namespace {

const QRect kScreen(0, 0, 1920, 1080);
const QMargins kNoFrame;

TEST(ClampPlacement, KeepsTheWholeWindowOnTheAvailableArea) {
    struct Case {
        Placement stored;
        QRect area;
        QMargins frame;
        Placement expected;
    };
    const QRect small(0, 0, 1366, 768);
    const QRect belowPanel(0, 28, 1366, 740);
    // The frame adds 8 pixels to the width and 34 to the height, so the 768 rows of the small
    // screen leave 734.
    const QMargins frame(4, 30, 4, 4);
    // Placements read width, height, left, top. A window that fits is moved, not shrunk: 926 rows
    // from top 155 would end at 1081, so top becomes 154.
    const Case cases[] = {
        // What fits stays.
        {{862, 900, 332, 155}, kScreen, kNoFrame, {862, 900, 332, 155}},
        {{862, 900, 332, 146}, kScreen, frame, {862, 900, 332, 146}},
        // Too wide or tall: as large as the area allows, then moved onto it.
        {{5000, 926, 332, 155}, kScreen, kNoFrame, {1920, 926, 0, 154}},
        {{862, 5000, 332, 155}, kScreen, kNoFrame, {862, 1080, 332, 0}},
        {{862, 926, 332, 155}, small, frame, {862, 734, 332, 0}},
        {{862, 926, 332, 155}, belowPanel, frame, {862, 706, 332, 28}},
        // Too small: 32 pixels.
        {{10, 3, 332, 155}, kScreen, kNoFrame, {32, 32, 332, 155}},
        // Off an edge: moved back, the size kept.
        {{862, 700, -200, 155}, kScreen, kNoFrame, {862, 700, 0, 155}},
        {{862, 700, 3000, 155}, kScreen, kNoFrame, {862, 700, 1058, 155}},
        {{862, 700, 332, -5}, kScreen, kNoFrame, {862, 700, 332, 0}},
        {{862, 700, 332, 2000}, kScreen, frame, {862, 700, 332, 1080 - 734}},
        {{862, 700, 1500, 500}, small, frame, {862, 700, 1366 - 870, 768 - 734}},
        // A second screen to the right keeps its own coordinates.
        {{800, 600, 2000, 100}, QRect(1920, 0, 1280, 1024), kNoFrame, {800, 600, 2000, 100}},
    };
    for (const Case& c : cases) {
        const Placement got = ClampPlacement(c.stored, c.area, c.frame);
        EXPECT_EQ(got, c.expected) << c.stored.width << "x" << c.stored.height << "+"
                                   << c.stored.left << "+" << c.stored.top << " got " << got.width
                                   << "x" << got.height << "+" << got.left << "+" << got.top;
    }
}

// The minimum of 32 pixels beats the area's 20. Aligning the right edges would give left = 10 + 20
// - 32 = -2, so the left edge must win.
TEST(ClampPlacement, OnATinyAreaTheTopLeftCornerStaysVisible) {
    const Placement p = ClampPlacement({100, 100, 50, 50}, QRect(10, 20, 20, 20), kNoFrame);
    EXPECT_EQ(p, (Placement{32, 32, 10, 20}));
}

// Each value falls back on its own: "tall" and the missing Top keep 926 and 155, while 0x10 is
// read as 16.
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
    // The object name selects the ini section, so it must equal the saved widget's.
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
    // Loading reserves 16 pixels of width and 48 of height for the frame, and top is computed from
    // the height already raised to 32.
    EXPECT_EQ(PlacementOf(window), (Placement{1920 - 16, 32, 0, 1080 - 32 - 48}));
}

} // namespace
} // namespace halvorin
