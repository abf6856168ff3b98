#pragma once

// Damaged and tampered copies of the real compressed files, with what both passes must
// make of each: shared by every way the passes run.
#include "temp_dir.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin::test {

inline std::filesystem::path Real() {
    return SamplesDir() / "imq" / "real";
}

using Hook = std::function<void(const std::filesystem::path& imq)>;

struct TwoPassCase {
    const char* name;
    const char* sample; // below imq/real; copied under its name in lower case
    Hook beforePass1;   // damage to the compressed file, or a side file there already
    Hook betweenPasses; // not for "auto", which has no time between
    bool deleted;       // the .imq and .xxx go, for a picture equal to the intact file's
    const char* why;    // in the reason it is kept; "": whatever the passes say
};

inline std::filesystem::path Beside(const std::filesystem::path& imq, const char* ext) {
    return std::filesystem::path(imq).replace_extension(ext);
}

inline Hook Truncate(std::size_t bytes) {
    return [bytes](const std::filesystem::path& imq) {
        std::filesystem::resize_file(imq, std::filesystem::file_size(imq) - bytes);
    };
}

// Keeps the first `records` records of the file: a cut that leaves no partial record.
inline Hook KeepRecords(std::size_t records) {
    return [records](const std::filesystem::path& imq) {
        const auto bytes = ReadBytes(imq);
        std::size_t pos = 0;
        for (std::size_t i = 0; i < records; ++i) {
            const std::size_t length = bytes[pos] | std::size_t{bytes[pos + 1]} << 8;
            pos += 2 + length + length % 2;
        }
        std::filesystem::resize_file(imq, pos);
    };
}

inline Hook Append(std::vector<std::uint8_t> more) {
    return [more](const std::filesystem::path& imq) {
        auto bytes = ReadBytes(imq);
        bytes.insert(bytes.end(), more.begin(), more.end());
        WriteBytes(imq, bytes);
    };
}

// Replaces text of the same length inside the file.
inline Hook Edit(const std::filesystem::path& file, std::string from, std::string to) {
    return [=](const std::filesystem::path& imq) {
        const std::filesystem::path path = file.empty() ? imq : Beside(imq, file.c_str());
        auto bytes = ReadBytes(path);
        std::string text(bytes.begin(), bytes.end());
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        WriteText(path, text);
    };
}

inline Hook
WriteBeside(const char* ext,
            std::function<std::vector<std::uint8_t>(const std::filesystem::path&)> bytes) {
    return [=](const std::filesystem::path& imq) { WriteBytes(Beside(imq, ext), bytes(imq)); };
}

inline std::vector<std::uint8_t> SampleBytes(const char* name) {
    return ReadBytes(Real() / name);
}

// The side file without its last line, the record: as a label alone.
inline std::vector<std::uint8_t> WithoutRecord(const std::filesystem::path& imq) {
    auto bytes = ReadBytes(Beside(imq, ".lbl"));
    std::string text(bytes.begin(), bytes.end());
    text.erase(text.rfind("\r\n/* HALVORIN"));
    return {text.begin(), text.end()};
}

inline const TwoPassCase kTwoPassCases[] = {
    {"whole Voyager image", "C2064910.IMQ", {}, {}, true, ""},
    {"whole Viking Orbiter image", "F427A03.IMQ", {}, {}, true, ""},
    {"truncated by 200 bytes", "C2064910.IMQ", Truncate(200), {}, false, "incomplete"},
    // Its last record is odd: the pad byte behind it holds nothing of the image.
    {"without the pad byte at its end", "C2064910.IMQ", Truncate(1), {}, true, ""},
    {"truncated by 2 bytes", "C2064910.IMQ", Truncate(2), {}, false, "incomplete"},
    {"cut after image line 700", "C2064910.IMQ", KeepRecords(60 + 700), {}, false, "incomplete"},
    {"cut before the first image line", "F427A03.IMQ", KeepRecords(60 + 4 + 1056), {}, false, ""},
    {"200 bytes appended",
     "C2064910.IMQ",
     Append(std::vector<std::uint8_t>(200, 0)),
     {},
     false,
     "200 bytes follow its last image line"},
    {"a line record appended",
     "C2064910.IMQ",
     Append({4, 0, 1, 2, 3, 4}),
     {},
     false,
     "6 bytes follow its last image line"},
    {"a label CHECKSUM the pixels do not sum to",
     "F427A03.IMQ",
     Edit("", "= 66748461", "= 66748462"),
     {},
     false,
     "incomplete"},
    {"an archive's label side file there before",
     "C2064910.IMQ",
     WriteBeside(".lbl",
                 [](const std::filesystem::path&) {
                     const std::string text = "PDS_VERSION_ID = PDS3\r\n LINES = 800\r\nEND\r\n";
                     return std::vector<std::uint8_t>(text.begin(), text.end());
                 }),
     {},
     false,
     "holds no record"},
    {"an all-zero .xxx of the right size",
     "C2064910.IMQ",
     {},
     WriteBeside(".xxx",
                 [](const std::filesystem::path&) { return std::vector<std::uint8_t>(640000, 0); }),
     false,
     "its checksum differs"},
    {"the .xxx of another .imq",
     "C2064910.IMQ",
     {},
     WriteBeside(".xxx", [](const std::filesystem::path&) { return SampleBytes("C2065022.raw4"); }),
     false,
     "its checksum differs"},
    {"the .xxx written again with the same bytes",
     "C2064910.IMQ",
     {},
     WriteBeside(".xxx", [](const std::filesystem::path&) { return SampleBytes("C2064910.raw4"); }),
     true,
     ""},
    {"a .lbl without the record",
     "C2064910.IMQ",
     {},
     WriteBeside(".lbl", WithoutRecord),
     false,
     "holds no record"},
    {"a record edited",
     "C2064910.IMQ",
     {},
     Edit(".lbl", "WIDTH=800", "WIDTH=801"),
     false,
     "801 x 800"},
    {"the .imq touched",
     "C2064910.IMQ",
     {},
     [](const std::filesystem::path& imq) {
         std::filesystem::last_write_time(imq, std::filesystem::last_write_time(imq) +
                                                   std::chrono::seconds(1));
     },
     false,
     "changed or replaced since it was read"},
    {"the .imq replaced by another",
     "C2064910.IMQ",
     {},
     [](const std::filesystem::path& imq) { WriteBytes(imq, SampleBytes("C2065022.IMQ")); },
     false,
     "changed or replaced since it was read"},
};

} // namespace halvorin::test
