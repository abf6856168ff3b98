// The window's picture after a colour composite and after the grey command that follows.
// GCC 12 takes the fixture's std::optional<QString> copy for uninitialised when it is
// inlined here (a known false positive of that compiler; other translation units escape it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "window_fixture.h"
#pragma GCC diagnostic pop

namespace halvorin::test {
namespace {

// A 3 x 2 channel file; its image bytes are the values of one channel.
void WriteChannel(const std::filesystem::path& path, const int (&image)[6]) {
    std::string file = " LINES = 2\r\n LINE_SAMPLES = 3\r\nEND\r\n";
    for (const int v : image) file.push_back(static_cast<char>(v));
    WriteText(path, file);
}

class ColourPreviewTest : public WindowTest {};

TEST_F(ColourPreviewTest, ACompositeShowsInColourAndTheNextGreyCommandInGrey) {
    const int red[6] = {200, 0, 0, 10, 20, 30};
    const int green[6] = {100, 255, 0, 40, 50, 60};
    const int blue[6] = {50, 0, 255, 70, 80, 90};
    std::filesystem::create_directories(dir / "vl");
    WriteChannel(dir / "vl/ABCDEFG.red", red);
    WriteChannel(dir / "vl/ABCDEFG.grn", green);
    WriteChannel(dir / "vl/ABCDEFG.blu", blue);
    shell->folderAnswers.push_back(Q(dir / "vl"));
    shell->folderAnswers.push_back(Q(dir / "vl"));
    TVoyagermain& w = open();

    item("viking-lander-colour")->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(w.windowTitle(), "Konvertierung beendet: 1 Bild geschrieben, keine Fehler");
    const QImage colour = w.shownPicture();
    ASSERT_EQ(colour.size(), QSize(3, 2));
    EXPECT_TRUE(!colour.isGrayscale());
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(colour.pixel(j % 3, j / 3), qRgb(red[j], green[j], blue[j])) << j;

    // Lander raw lists the three channels; the last picture shown is a grey one, the
    // run's last, whether it came as the run's preview or from its file.
    item("viking-lander")->trigger();
    ASSERT_TRUE(waitForIdle());
    const QImage grey = w.shownPicture();
    ASSERT_EQ(grey.size(), QSize(3, 2));
    EXPECT_TRUE(grey.format() == QImage::Format_Indexed8 ||
                grey.format() == QImage::Format_Grayscale8)
        << grey.format();
    EXPECT_TRUE(grey.isGrayscale());
}

} // namespace
} // namespace halvorin::test
