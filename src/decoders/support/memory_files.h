#pragma once

#include "command.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

namespace halvorin {

// The decoders' buffer entry: files handed over as bytes instead of read from a folder,
// so that a decoder runs from memory (the fuzz targets, the replay of their findings)
// through the very code a run uses. Reading goes through ReadInputFile, FindCompanion
// and ReadCompanion, which look here first when the context carries these files; side
// files are kept here instead of being written. Nothing touches the disk.
struct MemoryFiles {
    struct File {
        std::filesystem::path path;
        std::span<const std::uint8_t> bytes;
    };
    std::vector<File> files; // the listed file first, then its companions
    std::vector<std::pair<std::filesystem::path, std::vector<std::uint8_t>>> written;

    // The file at path, its name in any spelling (archives mix the cases of a pair).
    const File* find(const std::filesystem::path& path) const;
    bool holds(const std::filesystem::path& path) const;
    void write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
};

// Decodes the first of files with command, as the run decodes a listed file.
DecodeResult DecodeFromMemory(const Command& command, MemoryFiles& files, DecodeContext& context);

} // namespace halvorin
