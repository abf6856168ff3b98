/*
 * Encodes generated bitmaps with the picture writers, decodes the bytes again and compares them
 * with the source. The pictures come from fixed seeds or formulas, so a failure repeats on the
 * next run. Compare does the central work: it walks the bitmap, lets DecodedPixel look up the
 * matching colour and returns the worst and mean difference, which must be zero for exact formats
 * and within limits for JPEG and quantised GIF. The SavePicture tests work in temporary folders
 * and check the file name, the content, the error raised and what is left on disk.
 */
#include "bitmap.h"
#include "errors.h"
#include "picture.h"
#include "picture_readers.h"
#include "png_encoding.h"
#include "temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace halvorin {
namespace {

using test::DecodedPicture;

// Noise over a gradient: every grey level and many colours, nothing a codec could
// get right by accident.
Bitmap NoisyPicture(int width, int height, PixelFormat format) {
    Bitmap bitmap(width, height, format);
    // The seed depends on the size alone, so a 37 x 11 picture starts from 37 * 31 + 11 = 1158 in
    // each run.
    std::mt19937 random(static_cast<unsigned>(width * 31 + height));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.row(y);
        // The sum is cut to a byte, so the gradient wraps from 255 to 0 instead of levelling off.
        for (std::size_t i = 0; i < bitmap.stride(); ++i)
            row[i] =
                static_cast<std::uint8_t>(i * 3 + static_cast<std::size_t>(y) * 5 + random() % 64);
    }
    return bitmap;
}

// What JPEG is made for: smooth content, so a small tolerance holds.
Bitmap SmoothPicture(int width, int height, PixelFormat format) {
    Bitmap bitmap(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Stays within 128 - 90 = 38 and 128 + 90 = 218, so nothing clips at black or white.
            // The phase, 0, 1 or 2, makes the three channels differ.
            const auto level = [&](double phase) {
                return static_cast<int>(128 + 90 * std::sin(x / 23.0 + phase) * std::cos(y / 17.0));
            };
            bitmap.setPixel(x, y,
                            static_cast<ColorWord>(level(0)) |
                                (static_cast<ColorWord>(level(1)) << 8) |
                                (static_cast<ColorWord>(level(2)) << 16));
        }
    return bitmap;
}

// A colour word holds red in its low byte, then green, then blue: 0x808000 is red 0, green 128,
// blue 128.
constexpr ColorWord kThreeColours[] = {0x0000ff, 0x808000, 0xf0fafa}; // red, teal, near white

Bitmap ThreeColourPicture(int width, int height) {
    Bitmap bitmap(width, height, PixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, kThreeColours[(x / 3 + y) % 3]);
    return bitmap;
}

// {1, 2, 3} becomes 0x030201, the same order the bitmaps use, so both sides can be compared
// channel by channel.
ColorWord Word(const std::array<std::uint8_t, 3>& rgb) {
    return ColorWord{rgb[0]} | (ColorWord{rgb[1]} << 8) | (ColorWord{rgb[2]} << 16);
}

// The decoded picture's colour at x, y as a colour word, through its palette if it has one.
ColorWord DecodedPixel(const DecodedPicture& picture, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) *
                           static_cast<std::size_t>(picture.channels);
    // The palette has to be tested before the channel count: indexed pictures also have one
    // channel, and their indices would otherwise pass for grey levels. An index outside the
    // palette throws.
    if (!picture.palette.empty()) return Word(picture.palette.at(picture.pixels[at]));
    if (picture.channels == 1) return GreyColor(picture.pixels[at]);
    return Word({picture.pixels[at], picture.pixels[at + 1], picture.pixels[at + 2]});
}

// The largest gap in a single channel: 0x0000ff against 0x808000 differs by 255, 128 and 128,
// giving 255.
int ChannelDifference(ColorWord a, ColorWord b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                         static_cast<int>((b >> shift) & 0xff)));
    return worst;
}

// mean averages the worst channel of each pixel, not the three channels separately, so it is the
// stricter of the two ways to count.
struct Difference {
    int worst = 0;
    double mean = 0;
};

Difference Compare(const Bitmap& expected, const DecodedPicture& actual) {
    EXPECT_EQ(actual.width, expected.width());
    EXPECT_EQ(actual.height, expected.height());
    Difference d;
    if (actual.width != expected.width() || actual.height != expected.height()) {
        // One more than two bytes can differ, so a picture of the wrong size fails any limit used
        // here. Returning early also keeps the loop from reading outside the decoded pixels.
        d.worst = 256;
        return d;
    }
    double sum = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const int diff = ChannelDifference(expected.pixel(x, y), DecodedPixel(actual, x, y));
            d.worst = std::max(d.worst, diff);
            sum += diff;
        }
    d.mean = sum / (static_cast<double>(expected.width()) * expected.height());
    return d;
}

const char* Name(PixelFormat format) {
    return format == PixelFormat::Grey8 ? "grey" : "colour";
}

// ---- Lossless writers, read back with the matching library -------------------------

struct LosslessCase {
    const char* format;
    // std::function lets plain functions and the GIF lambda, which fixes the reduction argument,
    // share one table.
    std::function<std::vector<std::uint8_t>(const Bitmap&)> encode;
    std::function<DecodedPicture(const std::vector<std::uint8_t>&)> decode;
};

// GIF is exact here for grey pictures; the colour test skips it.
const LosslessCase kLossless[] = {
    {"PNG", EncodePng, test::ReadPng},
    {"BMP", EncodeBmp, test::ReadBmp},
    {"GIF", [](const Bitmap& b) { return EncodeGif(b, rmGrayScale); }, test::ReadGif},
};

// Odd widths catch BMP row padding and filter edges; a single pixel the smallest case.
const std::pair<int, int> kSizes[] = {{1, 1}, {3, 5}, {33, 17}, {800, 64}};

TEST(PictureWriters, GreyPicturesReadBackExactly) {
    for (const auto& c : kLossless)
        for (auto [w, h] : kSizes) {
            SCOPED_TRACE(std::string(c.format) + " " + std::to_string(w) + "x" + std::to_string(h));
            const Bitmap bitmap = NoisyPicture(w, h, PixelFormat::Grey8);
            // A worst difference of 0 means each pixel matched; Compare reports a wrong size on
            // its own.
            EXPECT_EQ(Compare(bitmap, c.decode(c.encode(bitmap))).worst, 0);
        }
}

TEST(PictureWriters, ColourPicturesReadBackExactlyInPngAndBmp) {
    for (const auto& c : kLossless) {
        if (std::string(c.format) == "GIF") continue; // a palette format: see the GIF tests
        for (auto [w, h] : kSizes) {
            SCOPED_TRACE(std::string(c.format) + " " + std::to_string(w) + "x" + std::to_string(h));
            const Bitmap bitmap = NoisyPicture(w, h, PixelFormat::Rgb24);
            const DecodedPicture decoded = c.decode(c.encode(bitmap));
            // Compare looks at colours only, so the three stored channels need a check of their
            // own.
            EXPECT_EQ(decoded.channels, 3);
            EXPECT_EQ(Compare(bitmap, decoded).worst, 0);
        }
    }
}

// Every filter and several levels of the PNG container, so the writer can switch
// settings without a hidden fault in a filter it did not use before.
TEST(PictureWriters, EveryPngFilterAndLevelReadsBackExactly) {
    for (PixelFormat format : {PixelFormat::Grey8, PixelFormat::Rgb24})
        for (PngFilter filter :
             {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average, PngFilter::Paeth})
            for (int level : {1, 6, 12}) {
                SCOPED_TRACE(std::string(Name(format)) + " filter " +
                             std::to_string(static_cast<int>(filter)) + " level " +
                             std::to_string(level));
                // Rows are 37 or 111 bytes long, neither a multiple of eight, so a filter that
                // works in blocks is also tested on the remainder.
                const Bitmap bitmap = NoisyPicture(37, 11, format);
                EXPECT_EQ(
                    Compare(bitmap, test::ReadPng(EncodePngDeflate(bitmap, filter, level))).worst,
                    0);
            }
}

// A grey bitmap carrying 16-bit samples: every filter (Paeth's eight-at-a-time path
// included, on rows of two bytes a pixel) must give back every sample exactly.
TEST(PictureWriters, SixteenBitPngHoldsTheSamplesExactlyWithEveryFilter) {
    // At two bytes a pixel these widths give rows of 2, 10, 74 and 1600 bytes: shorter than a
    // block of eight, just over one, and many blocks with and without a remainder.
    for (const int width : {1, 5, 37, 800})
        for (PngFilter filter :
             {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average, PngFilter::Paeth})
            for (int level : {1, 12}) {
                SCOPED_TRACE("width " + std::to_string(width) + " filter " +
                             std::to_string(static_cast<int>(filter)) + " level " +
                             std::to_string(level));
                Bitmap bitmap = NoisyPicture(width, 9, PixelFormat::Grey8);
                bitmap.enableWords();
                std::mt19937 random(static_cast<unsigned>(width));
                // Values wrap at 65536: in row 0 the gradient reaches 94 * 700 = 65800, stored as
                // 264 plus noise. Wide rows therefore hold sharp jumps as well as smooth
                // stretches.
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < width; ++x) // smooth words with noise in the low byte
                        bitmap.setWord(
                            x, y, static_cast<std::uint16_t>(x * 700 + y * 3000 + random() % 300));
                const test::StoredPng png =
                    test::ReadStoredPng(EncodePngDeflate(bitmap, filter, level));
                // ASSERT, not EXPECT: the loop below indexes samples by width and height and must
                // not run on a picture of another shape.
                ASSERT_EQ(png.bitDepth, 16);
                ASSERT_EQ(png.colourType, 0); // grey
                ASSERT_EQ(png.width, width);
                ASSERT_EQ(png.height, 9);
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(png.samples[static_cast<std::size_t>(y * width + x)],
                                  bitmap.word(x, y))
                            << x << "," << y;
            }
}

// The samples are for the PNG alone: every other format writes the 8-bit picture.
TEST(PictureWriters, OtherFormatsIgnoreTheSixteenBitSamples) {
    const Bitmap grey = NoisyPicture(40, 7, PixelFormat::Grey8);
    // A copy, so both bitmaps start from the same 8-bit pixels and only the added samples can make
    // their files differ.
    Bitmap deep = grey;
    deep.enableWords();
    // Only row 3 is set. The largest value is 39 * 1000 = 39000, which fits 16 bits.
    for (int x = 0; x < 40; ++x) deep.setWord(x, 3, static_cast<std::uint16_t>(x * 1000));
    EXPECT_EQ(EncodeJpeg(deep), EncodeJpeg(grey));
    EXPECT_EQ(EncodeGif(deep, rmGrayScale), EncodeGif(grey, rmGrayScale));
    EXPECT_EQ(EncodeBmp(deep), EncodeBmp(grey));
    // The counter-check: the samples do change the PNG, so the equalities above are not met merely
    // because the samples had no effect anywhere.
    EXPECT_NE(EncodePng(deep), EncodePng(grey));
}

TEST(PictureWriters, PngKeepsGreyAsEightBitGreyscaleAndColourAsRgb) {
    // IHDR: bit depth at byte 24, colour type at byte 25.
    const auto grey = EncodePng(NoisyPicture(4, 4, PixelFormat::Grey8));
    const auto colour = EncodePng(NoisyPicture(4, 4, PixelFormat::Rgb24));
    // The offset is the sum of what comes before it: signature 8, chunk length 4, chunk type 4,
    // width 4 and height 4 make 24. Colour type 0 is greyscale and 2 is RGB.
    EXPECT_EQ(grey.at(24), 8);
    EXPECT_EQ(grey.at(25), 0);
    EXPECT_EQ(colour.at(24), 8);
    EXPECT_EQ(colour.at(25), 2);
    EXPECT_EQ(test::ReadPng(grey).channels, 1);
}

TEST(PictureWriters, BmpUsesGreyPaletteForGreyAnd24BitsForColour) {
    const DecodedPicture grey = test::ReadBmp(EncodeBmp(NoisyPicture(5, 3, PixelFormat::Grey8)));
    EXPECT_EQ(grey.bitsPerPixel, 8);
    // Stops the test on a short palette, which the loop would otherwise index past its end.
    ASSERT_EQ(grey.palette.size(), 256u);
    // Entry i must be grey level i, so that a stored index equals the pixel's level.
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        EXPECT_EQ(grey.palette[i], (std::array<std::uint8_t, 3>{v, v, v}));
    }
    EXPECT_EQ(test::ReadBmp(EncodeBmp(NoisyPicture(5, 3, PixelFormat::Rgb24))).bitsPerPixel, 24);
}

// ---- JPEG -----------------------------------------------------------------------------

TEST(PictureWriters, JpegReadsBackWithinTolerance) {
    // JPEG codes blocks of 8 x 8, so 1 x 1 and 33 x 17 end in partly filled blocks.
    for (PixelFormat format : {PixelFormat::Grey8, PixelFormat::Rgb24})
        for (auto [w, h] : {std::pair{1, 1}, {33, 17}, {200, 150}}) {
            SCOPED_TRACE(std::string(Name(format)) + " " + std::to_string(w) + "x" +
                         std::to_string(h));
            const Bitmap bitmap = SmoothPicture(w, h, format);
            const Difference d = Compare(bitmap, test::ReadJpeg(EncodeJpeg(bitmap)));
            // The worst value catches a single bad pixel or block edge, the mean a slight shift of
            // the whole picture.
            EXPECT_LE(d.worst, 12);
            EXPECT_LE(d.mean, 2.0);
        }
}

TEST(PictureWriters, GreyJpegHasOneComponentAndColourJpegThree) {
    // ReadJpeg asks for no colour conversion of its own, so the channel count reflects the
    // components in the file.
    EXPECT_EQ(test::ReadJpeg(EncodeJpeg(SmoothPicture(16, 16, PixelFormat::Grey8))).channels, 1);
    EXPECT_EQ(test::ReadJpeg(EncodeJpeg(SmoothPicture(16, 16, PixelFormat::Rgb24))).channels, 3);
}

// ---- GIF ------------------------------------------------------------------------------

TEST(PictureWriters, GreyGifCarriesTheGreyPaletteWhateverTheReduction) {
    // The reduction is a choice for colour pictures; a grey one must come out the same under both
    // settings.
    for (std::uint8_t reduction : {std::uint8_t{rmGrayScale}, std::uint8_t{rmQuantizeWindows}}) {
        const Bitmap bitmap = NoisyPicture(20, 10, PixelFormat::Grey8);
        const DecodedPicture gif = test::ReadGif(EncodeGif(bitmap, reduction));
        ASSERT_EQ(gif.palette.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            EXPECT_EQ(gif.palette[i], (std::array<std::uint8_t, 3>{v, v, v}));
        }
        EXPECT_EQ(gif.pixels, bitmap.pixels()); // each index is the grey level itself
    }
}

TEST(PictureWriters, ColourGifKeepsFewColoursExactly) {
    // Three colours fit any GIF palette, so neither reduction has a reason to change them, and
    // rmGrayScale must not turn them grey.
    for (std::uint8_t reduction : {std::uint8_t{rmQuantizeWindows}, std::uint8_t{rmGrayScale}}) {
        const Bitmap bitmap = ThreeColourPicture(30, 20);
        const DecodedPicture gif = test::ReadGif(EncodeGif(bitmap, reduction));
        EXPECT_EQ(Compare(bitmap, gif).worst, 0);
        std::set<ColorWord> used;
        // Collects the colours that pixels really use. GIF colour tables have a power of two
        // entries, so three colours leave at least one spare entry that must not count.
        for (std::uint8_t index : gif.pixels) used.insert(Word(gif.palette.at(index)));
        EXPECT_EQ(used, (std::set<ColorWord>(std::begin(kThreeColours), std::end(kThreeColours))));
    }
}

TEST(PictureWriters, ColourGifWithExactly256ColoursStaysExact) {
    Bitmap bitmap(16, 16, PixelFormat::Rgb24);
    // x * 16 + y runs through 0 to 255 once, and the multiplier leaves that number in the red
    // byte, so no two pixels share a colour. For 100 the channels are red 100, green 300 - 256 =
    // 44 and blue 100 + 1 = 101.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bitmap.setPixel(x, y, static_cast<ColorWord>(x * 16 + y) * 0x010301u);
    EXPECT_EQ(Compare(bitmap, test::ReadGif(EncodeGif(bitmap, rmQuantizeWindows))).worst, 0);
}

TEST(PictureWriters, ColourGifWithManyColoursIsQuantisedClosely) {
    const Bitmap bitmap = SmoothPicture(120, 90, PixelFormat::Rgb24);
    const DecodedPicture gif = test::ReadGif(EncodeGif(bitmap, rmQuantizeWindows));
    EXPECT_LE(gif.palette.size(), 256u);
    const Difference d = Compare(bitmap, gif);
    // The mean holds the picture as a whole close, while the wider worst limit lets single pixels
    // lie further from their palette entry.
    EXPECT_LE(d.mean, 4.0);
    EXPECT_LE(d.worst, 40);
}

// ---- Pictures no format can hold ---------------------------------------------------

TEST(PictureWriters, EmptyOrOversizedBitmapsAreRefusedClearly) {
    const std::vector<
        std::pair<const char*, std::function<std::vector<std::uint8_t>(const Bitmap&)>>>
        writers = {{"PNG", EncodePng},
                   {"JPEG", EncodeJpeg},
                   {"GIF", [](const Bitmap& b) { return EncodeGif(b, rmGrayScale); }},
                   {"BMP", EncodeBmp}};
    // Width and height are also set to zero one at a time, so a writer that tests just one of them
    // is caught.
    for (const auto& [format, encode] : writers)
        for (auto [w, h] : {std::pair{0, 0}, {0, 5}, {5, 0}})
            for (PixelFormat pixels : {PixelFormat::Grey8, PixelFormat::Rgb24}) {
                SCOPED_TRACE(std::string(format) + " " + std::to_string(w) + "x" +
                             std::to_string(h));
                // Written out because the message matters too: it must contain "empty". An
                // exception of another type escapes the catch and fails the test.
                try {
                    encode(Bitmap(w, h, pixels));
                    ADD_FAILURE() << "no error";
                } catch (const std::runtime_error& e) {
                    EXPECT_NE(std::string(e.what()).find("empty"), std::string::npos) << e.what();
                }
            }
    // Wider than JPEG (65500) and GIF (65535) can say.
    const Bitmap wide(70000, 1, PixelFormat::Grey8);
    EXPECT_THROW(EncodeJpeg(wide), std::runtime_error);
    EXPECT_THROW(EncodeGif(wide, rmGrayScale), std::runtime_error);
    // PNG has a 32-bit width field, so the same bitmap must still be written: the limit belongs to
    // the format, not to the bitmap.
    EXPECT_EQ(test::ReadPng(EncodePng(wide)).width, 70000);
}

// ---- SavePicture ------------------------------------------------------------------------

TEST(SavePicture, WritesUnderTheFormatsExtension) {
    struct Case {
        const char* name;
        std::uint8_t code;
        const char* written;
    };
    // Code 7 must fall back to BMP. A name without an extension gets one added, and in v.1.imq
    // only the last part is replaced.
    const Case cases[] = {
        {"frame.raw", kFormatGif, "frame.gif"}, {"frame.raw", kFormatPng, "frame.png"},
        {"frame.raw", kFormatJpg, "frame.jpg"}, {"frame.raw", kFormatBmp, "frame.bmp"},
        {"frame.raw", 7, "frame.bmp"},          {"C1234567", kFormatPng, "C1234567.png"},
        {"v.1.imq", kFormatPng, "v.1.png"},
    };
    const Bitmap bitmap = NoisyPicture(9, 7, PixelFormat::Grey8);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " code " + std::to_string(c.code));
        // A new folder for each case: two of them write frame.bmp, and SavePicture refuses to
        // replace a file.
        test::TempDir dir;
        const auto written = SavePicture(bitmap, dir / c.name, c.code, rmGrayScale);
        EXPECT_EQ(written, dir / c.written);
        const auto bytes = test::ReadBytes(dir / c.written);
        // Picks the reader by the code asked for, so a file with the right extension but another
        // format's content fails. Code 7 ends in the BMP branch.
        const DecodedPicture decoded = c.code == kFormatGif   ? test::ReadGif(bytes)
                                       : c.code == kFormatPng ? test::ReadPng(bytes)
                                       : c.code == kFormatJpg ? test::ReadJpeg(bytes)
                                                              : test::ReadBmp(bytes);
        EXPECT_EQ(decoded.width, 9);
        EXPECT_EQ(decoded.height, 7);
    }
}

// A picture that appeared after the run looked (another run, the user) is theirs.
TEST(SavePicture, NeverReplacesAnExistingFile) {
    test::TempDir dir;
    test::WriteText(dir / "frame.png", "an older picture");
    const Bitmap bitmap = NoisyPicture(9, 7, PixelFormat::Grey8);
    try {
        SavePicture(bitmap, dir / "frame.img", kFormatPng, 0);
        ADD_FAILURE() << "replaced";
    } catch (const IoError& e) {
        // The error must carry the system's own code, so a caller can tell a taken name from other
        // failures.
        EXPECT_EQ(e.error(), EEXIST);
    }
    // The old text is 16 bytes long, fewer than a PNG's signature and header chunk need, so the
    // size alone shows the file was not replaced.
    EXPECT_EQ(test::ReadBytes(dir / "frame.png").size(), 16u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file left behind";
}

TEST(SavePicture, UnwritableFolderRaisesErrorNamingThePath) {
    test::TempDir dir;
    const Bitmap bitmap = NoisyPicture(9, 7, PixelFormat::Grey8);
    test::WriteText(dir / "file", "a file where the folder should be");
    // Different causes, one expected result: a folder that does not exist and a path whose parent
    // is a plain file.
    std::vector<std::filesystem::path> folders = {dir / "missing", dir / "file"};
    // Mode 0500 below leaves the owner read and search but not write, so no file can be created
    // inside.
    const auto locked = dir / "locked";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    if (::geteuid() != 0) folders.push_back(locked); // root writes anyway
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.string());
        try {
            SavePicture(bitmap, folder / "frame.raw", kFormatPng, 0);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            // The message must name the path with the new extension, frame.png, not the frame.raw
            // that was passed in.
            EXPECT_NE(std::string(e.what()).find((folder / "frame.png").string()),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(SavePicture, EmptyBitmapWritesNothing) {
    test::TempDir dir;
    EXPECT_THROW(SavePicture(Bitmap(0, 0, PixelFormat::Grey8), dir / "frame.raw", kFormatPng, 0),
                 std::runtime_error);
    // A refused picture must leave nothing at all behind, neither an empty frame.png nor a
    // temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
} // namespace halvorin
