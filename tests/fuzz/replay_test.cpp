// The fuzz targets' side of the test suite: every input fuzzing found replays through its
// target without a fault; each drawing command has its target; and the buffer entry the
// targets use decodes exactly as a run from disk does, so what fuzzing proves of it holds
// for the run.
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "decode_file.h"
#include "errors.h"
#include "fuzz_harness.h"
#include "memory_files.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

// The name of a folder under the findings directory picks the target, and the files directly in
// that folder are its inputs. RunTarget throws std::invalid_argument for a name it does not know,
// so a file kept under a misspelt folder name fails here too.
TEST(FuzzFindings, ReplayWithoutFault) {
    const fs::path findings = HALVORIN_FUZZ_FINDINGS_DIR;
    // directory_iterator throws on a missing directory, so its absence has to be caught first.
    if (!fs::is_directory(findings)) GTEST_SKIP() << "no findings kept";
    for (const auto& folder : fs::directory_iterator(findings)) {
        if (!folder.is_directory()) continue;
        const std::string target = folder.path().filename().string();
        for (const auto& file : fs::directory_iterator(folder.path())) {
            const std::vector<std::uint8_t> bytes = test::ReadBytes(file.path());
            // An EXPECT with the path in its message reports the failing input and lets the
            // remaining ones replay.
            EXPECT_NO_THROW(fuzz::RunTarget(target, bytes)) << file.path();
        }
    }
}

// A target's name is "decode_" followed by the command's id, so a command added with a decode
// function fails here until a target of that name exists.
TEST(FuzzTargets, EveryDrawingCommandHasItsTarget) {
    const std::vector<std::string> names = fuzz::TargetNames();
    for (const Command& command : Commands()) {
        if (!command.decode || command.decompress) continue;
        EXPECT_NE(std::find(names.begin(), names.end(), "decode_" + command.id), names.end())
            << command.id;
        // Empty input is the shortest a target can be given, and it must be handled without an
        // exception getting out.
        EXPECT_NO_THROW(fuzz::RunTarget("decode_" + command.id, {})) << command.id;
    }
    // If RunTarget ignored unknown names, the no-throw check above would pass for targets that do
    // not exist.
    EXPECT_THROW(fuzz::RunTarget("decode_no-such-product", {}), std::invalid_argument);
}

TEST(FuzzTargets, PartsSplitAtEverySeparator) {
    const std::string text = "label\n@@part@@\nimage\n@@part@@\n";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The line breaks around @@part@@ belong to the separator, so the parts come out as "label"
    // and "image" without them. The text ends in a separator, which opens a third, empty part.
    const auto parts = fuzz::SplitParts(bytes);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(std::string(parts[0].begin(), parts[0].end()), "label");
    EXPECT_EQ(std::string(parts[1].begin(), parts[1].end()), "image");
    EXPECT_TRUE(parts[2].empty());
    // Input without a separator is one part, even when it is empty.
    EXPECT_EQ(fuzz::SplitParts({}).size(), 1u);
}

std::vector<std::uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

// Appends n bytes to head: 3, 10, 17 and so on, modulo 256, so k = 36 gives 255 and k = 37 gives
// 6. Neighbours always differ and the pattern repeats after 256 bytes, so a shifted or swapped
// read shows in the pixels.
std::vector<std::uint8_t> Ramp(std::vector<std::uint8_t> head, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) head.push_back(static_cast<std::uint8_t>(k * 7 + 3));
    return head;
}

// Brings a label to exactly size bytes so that the image data starts at a known offset. A text
// longer than size would be cut, since resize works both ways.
std::vector<std::uint8_t> Padded(std::string text, std::size_t size) {
    text.resize(size, ' ');
    return Text(text);
}

// A label ended by a zero byte, then two 1000-byte line records behind the marker the
// decoder looks for.
std::vector<std::uint8_t> Galileo() {
    // The zero is appended as a character because a std::string built from a literal stops at the
    // first zero. The label's 8 bytes and 2992 ramp bytes make 3000.
    std::vector<std::uint8_t> file = Ramp(Text(std::string("LINES=2") + '\0'), 2992);
    for (std::size_t record : {999u, 1999u}) {
        // The marker is a 2 followed by three zeros. Ramp bytes next to each other differ, so
        // three zeros in a row occur nowhere but at these two places.
        file[record] = 2;
        file[record + 1] = file[record + 2] = file[record + 3] = 0;
        file[record + 126] = 30;
    }
    return file;
}

struct Fixture {
    std::string command;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files; // listed file first
    // True where the decode must end in a DecodeError or IoError.
    bool refused = false;
};

// A small file of each kind, among them every kind that reads companions or writes side
// files; a few are damaged, so that refusals are compared too.
std::vector<Fixture> Fixtures() {
    // Two label records of 128 bytes make 256, so the image begins with record 3, which is why the
    // label is padded to 256. Six lines of 8 samples at 16 bits take 96 bytes; the pathfinder
    // fixture gets 50 of them, yet is not marked as refused.
    const std::string pds = "RECORD_BYTES = 128\r\nLABEL_RECORDS = 2\r\n^IMAGE = 3\r\n"
                            "LINES = 6\r\nLINE_SAMPLES = 8\r\nSAMPLE_BITS = 16\r\n"
                            "SAMPLE_TYPE = MSB_UNSIGNED_INTEGER\r\nEND\r\n";
    const std::string lander = " LINES = 4\r\n LINE_SAMPLES = 5\r\nEND\r\n";
    // Listed and companion files differ in the case of their extensions in places, as in
    // 1234567.grn beside 1234567.BLU, so the lookup of companions is exercised as well. The giotto
    // image is one byte short of the 4 x 6 x 2 = 48 its label asks for.
    return {
        {"mgs", {{"m1.img", Ramp(Padded(pds, 256), 96)}}},
        {"messenger", {{"EN1.IMG", Ramp(Padded(pds, 256), 96)}}},
        {"pathfinder", {{"i1.img", Ramp(Padded(pds, 256), 50)}}},
        {"mariner9-pds", {{"12345678.img", Ramp(Padded("PDS_VERSION_ID = PDS3", 968), 968 * 2)}}},
        {"mariner10", {{"mme_01.1", Ramp({}, 968 * 3 + 10)}}},
        {"viking-lander", {{"1234567.sun", Ramp(Text(lander), 20)}}},
        {"viking-lander-colour",
         {{"1234567.grn", Ramp(Text(lander), 20)},
          {"1234567.BLU", Ramp({}, 50)},
          {"1234567.red", Ramp({}, 30)}}},
        {"viking-lander-colour",
         {{"1234567.grn", Ramp(Text(lander), 20)}, {"1234567.blu", {}}},
         true},
        {"giotto",
         {{"h1.lbl", Text("^IMAGE = \"H1.IMG\"\r\nLINES = 4\r\nLINE_SAMPLES = 6\r\n"
                          "SAMPLE_BITS = 16\r\nEND\r\n")},
          {"H1.IMG", Ramp({}, 47)}}},
        {"voyager-pass2",
         {{"c1.xxx", Ramp({}, 64)},
          {"c1.lbl", Text(" LINES = 8\r\n LINE_SAMPLES = 8\r\nEND\r\n")}}},
        {"voyager-cleaned",
         {{"c1CLEANED.img", Ramp(Padded("LBLSIZE=100  FORMAT='BYTE'  NL=4  NS=8", 100), 32)}}},
        {"cassini",
         {{"N1_1.img", Ramp(Padded("LBLSIZE=100  FORMAT='HALF'  RECSIZE=40  NL=3  NS=8  NLB=1  "
                                   "INTFMT='LOW'",
                                   100),
                            150)}}},
        {"galileo", {{"12345.img", Galileo()}}},
        {"magellan", {{"ff1.img", Ramp(Padded("", 2048), 5000)}}},
        {"viking-dtm", {{"m1.img", Ramp(Text(lander), 30)}}},
    };
}

// What one decode left behind, held apart from the bitmap so that two runs can be compared field
// by field.
struct Outcome {
    std::string error; // the exception's type and text, empty when the decode succeeded
    DecodeResult result;
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// Runs one decode from memory, or from disk when memory is null. Raw data, bitmap, range and
// companions are new for each call, so the second decode of a pair cannot profit from the first.
Outcome Decode(const Command& command, const fs::path& input, MemoryFiles* memory) {
    RawData raw;
    Bitmap bitmap;
    BrightnessRange range;
    CompanionBuffers companions;
    DecodeContext context{raw, bitmap, range, false,
                          command.outputBase ? command.outputBase(input) : input};
    context.companions = &companions;
    Outcome outcome;
    try {
        outcome.result =
            memory ? DecodeFile(command, *memory, context) : DecodeFile(command, input, context);
    } catch (const DecodeError& e) {
        // The type goes in front of the text so that two kinds of error with the same message
        // still compare as different. Other exceptions pass through and fail the test.
        outcome.error = std::string("DecodeError") + e.what();
    } catch (const IoError& e) {
        outcome.error = std::string("IoError") + e.what();
    }
    // Read after the catch blocks, so a refused decode is compared by what it left in the bitmap
    // too.
    outcome.pixels = bitmap.pixels();
    outcome.width = bitmap.width();
    outcome.height = bitmap.height();
    return outcome;
}

// The memory decode must come first: the disk decode may write side files into the same directory,
// and the check that memory wrote nothing there would then fail.
TEST(BufferEntry, DecodesAsFromDiskAndKeepsTheSideFilesInMemory) {
    for (const Fixture& fixture : Fixtures()) {
        SCOPED_TRACE(fixture.command + " " + fixture.files.front().first);
        const Command* command = FindCommand(fixture.command);
        ASSERT_NE(command, nullptr);
        test::TempDir dir;
        MemoryFiles memory;
        for (const auto& [name, bytes] : fixture.files) {
            test::WriteBytes(dir / name, bytes);
            // Both sources hold the same bytes under the same full path, so paths and error texts
            // can be compared directly.
            memory.files.push_back({dir / name, bytes});
        }
        const fs::path input = dir / fixture.files.front().first;
        const Outcome fromMemory = Decode(*command, input, &memory);
        for (const auto& [name, bytes] : fixture.files)
            EXPECT_EQ(test::ReadBytes(dir / name), bytes) << "the disk was touched";
        EXPECT_EQ(static_cast<std::size_t>(
                      std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator())),
                  fixture.files.size())
            << "a decode from memory wrote a file";

        const Outcome fromDisk = Decode(*command, input, nullptr);
        EXPECT_EQ(fromMemory.error.empty(), !fixture.refused) << fromMemory.error;
        EXPECT_EQ(fromMemory.error, fromDisk.error);
        EXPECT_EQ(fromMemory.result.rows, fromDisk.result.rows);
        EXPECT_EQ(fromMemory.result.complete, fromDisk.result.complete);
        EXPECT_EQ(fromMemory.width, fromDisk.width);
        EXPECT_EQ(fromMemory.height, fromDisk.height);
        EXPECT_EQ(fromMemory.pixels, fromDisk.pixels);
        // The side files the disk decode wrote are the ones kept in memory, byte for byte.
        for (const auto& [path, bytes] : memory.written) {
            EXPECT_TRUE(fs::exists(path)) << path;
            EXPECT_EQ(test::ReadBytes(path), bytes) << path;
        }
        std::size_t onDisk = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            (void)entry;
            ++onDisk;
        }
        // The loop above shows that the files kept in memory are on disk; this count shows that
        // the disk decode wrote no others.
        EXPECT_EQ(onDisk, fixture.files.size() + memory.written.size());
    }
}

} // namespace
} // namespace halvorin
