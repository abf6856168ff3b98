/*
 * Compresses generated images with the test encoder and checks that Decompress gives the same
 * pixels back. MakeLines builds each line value by value from a step function, Compress and
 * Assemble turn the lines into a file, and ExpectedOutput cuts the original lines to the width
 * that the decoder delivers. The step functions are chosen for the Huffman trees they cause, from
 * nearly even to very deep. Fixed seeds start each test from the same generator state.
 */
#include "imq.h"
#include "test_encoder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace halvorin::imq {
namespace {

using test::imq::Bytes;

// Lines of values for a mission, made by `next(previous value)`.
std::vector<Bytes> MakeLines(Mission mission, std::size_t count,
                             const std::function<std::uint8_t(std::uint8_t)>& next,
                             std::mt19937& random) {
    std::vector<Bytes> lines(count, Bytes(test::imq::ValuesPerLine(mission)));
    for (Bytes& line : lines) {
        // The first value is free; the ones after it depend on their left neighbour, so next
        // decides which differences occur.
        line[0] = static_cast<std::uint8_t>(random());
        for (std::size_t x = 1; x < line.size(); ++x) line[x] = next(line[x - 1]);
    }
    return lines;
}

// Voyager lines hold more values than the 800 delivered, so the rest is dropped; Viking lines are
// delivered at 1204.
Bytes ExpectedOutput(Mission mission, const std::vector<Bytes>& lines) {
    const std::size_t width = mission == Mission::Voyager ? 800 : 1204;
    Bytes out;
    for (const Bytes& line : lines) out.insert(out.end(), line.begin(), line.begin() + width);
    return out;
}

struct Texture {
    const char* name;
    std::function<std::uint8_t(std::uint8_t, std::mt19937&)> next;
};

std::vector<Texture> Textures() {
    return {
        {"noise", [](std::uint8_t, std::mt19937& r) { return static_cast<std::uint8_t>(r()); }},
        {"smooth", // mostly small steps, rare large ones: long code words
         [](std::uint8_t v, std::mt19937& r) {
             // Step 0 has probability 0.4, step 1 has 0.24, step 2 has 0.144, and so on, before
             // the random sign.
             std::geometric_distribution<int> step(0.4);
             const int s = step(r) * (r() % 2 ? 1 : -1);
             return static_cast<std::uint8_t>(v + s);
         }},
        {"ties", // four differences, equally likely: many equal weights
         [](std::uint8_t v, std::mt19937& r) {
             static constexpr int steps[] = {-3, -1, 2, 5};
             return static_cast<std::uint8_t>(v + steps[r() % 4]);
         }},
        {"wrapping", // differences near ±255, crossing 0 and 255
         [](std::uint8_t v, std::mt19937& r) {
             // The cast wraps modulo 256: 200 + 129 = 329 is stored as 73.
             return static_cast<std::uint8_t>(v + 128 + r() % 3);
         }},
    };
}

TEST(RoundTrip, RandomImagesComeBackUnchanged) {
    std::mt19937 random(2024);
    for (Mission mission : {Mission::Voyager, Mission::VikingOrbiter}) {
        for (const Texture& texture : Textures()) {
            SCOPED_TRACE(std::string(texture.name) +
                         (mission == Mission::Voyager ? " Voyager" : " Viking"));
            const std::size_t count = 1 + random() % 40;
            const auto lines = MakeLines(
                mission, count, [&](std::uint8_t v) { return texture.next(v, random); }, random);
            const Bytes file = test::imq::Assemble(test::imq::Compress(mission, lines));
            // Decompress is not told the mission, so it has to work it out from the file.
            const DecompressedImage image = Decompress(file);
            EXPECT_EQ(image.summary.layout.mission, mission);
            EXPECT_EQ(image.summary.lines, count);
            EXPECT_TRUE(image.pixels == ExpectedOutput(mission, lines));
        }
    }
}

TEST(RoundTrip, FullSizeImagesStopAtTheirLineCount) {
    std::mt19937 random(7);
    for (Mission mission : {Mission::Voyager, Mission::VikingOrbiter}) {
        // Three lines more than the limit are encoded, and the decoder must leave them out.
        const std::size_t maxLines = mission == Mission::Voyager ? 800 : 1056;
        auto lines = MakeLines(
            mission, maxLines + 3,
            [&](std::uint8_t v) { return static_cast<std::uint8_t>(v + random() % 9 - 4); },
            random);
        const DecompressedImage image =
            Decompress(test::imq::Assemble(test::imq::Compress(mission, lines)));
        // Cut only after compressing, so that the file still holds the extra lines.
        lines.resize(maxLines);
        EXPECT_EQ(image.summary.lines, maxLines);
        EXPECT_TRUE(image.pixels == ExpectedOutput(mission, lines));
    }
}

// Fibonacci-like counts make deep trees: code words far longer than the decoder looks up at
// once, so the walk down the tree after the table has to be right too.
TEST(RoundTrip, VeryLongCodeWords) {
    std::vector<int> differences;
    std::uint32_t a = 1, b = 1;
    for (int d = 0; d < 24; ++d) {
        // Each difference occurs as often as its Fibonacci number: 0 once, 1 once, -2 twice, 3
        // three times, -4 five times. The sign alternates so that the values do not drift one way.
        differences.insert(differences.end(), a, d % 2 ? d : -d);
        const std::uint32_t c = a + b;
        a = b;
        b = c;
    }
    std::mt19937 random(3);
    // Mixing spreads the rare differences, and with them the long code words, over the image.
    std::shuffle(differences.begin(), differences.end(), random);
    std::vector<Bytes> lines;
    std::size_t used = 0;
    // Lines are added until each difference has been used. The last line may run past the end of
    // the list, so the index starts again from the front.
    while (used < differences.size() && lines.size() < 1056) {
        Bytes line(1204);
        line[0] = static_cast<std::uint8_t>(random());
        for (std::size_t x = 1; x < line.size(); ++x, ++used)
            line[x] =
                static_cast<std::uint8_t>(line[x - 1] + differences[used % differences.size()]);
        lines.push_back(line);
    }
    const auto parts = test::imq::Compress(Mission::VikingOrbiter, lines);
    const auto codes = test::imq::CodeWords(parts.counts);
    // Checks the premise first: without a code word of at least 16 bits, the round trip below
    // would say nothing about long ones.
    EXPECT_GE(std::max_element(codes.begin(), codes.end(),
                               [](const auto& x, const auto& y) { return x.size() < y.size(); })
                  ->size(),
              16u);
    const DecompressedImage image = Decompress(test::imq::Assemble(parts));
    EXPECT_TRUE(image.pixels == ExpectedOutput(Mission::VikingOrbiter, lines));
}

} // namespace
} // namespace halvorin::imq
