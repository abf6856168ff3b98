#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace halvorin {

// One of count independent processes over the same listing (counted from 0). Which
// process takes a file depends on its path relative to the start folder alone, so that
// machines that mount the archive in different places still split it the same way.
struct Shard {
    unsigned index = 0;
    unsigned count = 1;
};

// FNV-1a over the bytes: fixed by its definition, the same on every machine and build.
std::uint64_t StableHash(std::string_view bytes) noexcept;

// Whether file belongs to this shard. A file outside the start folder is placed by its
// whole absolute path.
bool InShard(const std::filesystem::path& file, const std::filesystem::path& start, Shard shard);

// Keeps the files of this shard, in their order.
void KeepShard(std::vector<std::filesystem::path>& files, const std::filesystem::path& start,
               Shard shard);

} // namespace halvorin
