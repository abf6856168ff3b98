/*
 * Splits a file list among processes that need not talk to each other: each hashes a file's path
 * and keeps it when the remainder matches its index.
 */
#include "shard.h"

#include "output_tree.h"

#include <algorithm>

namespace halvorin {
namespace fs = std::filesystem;

std::uint64_t StableHash(std::string_view bytes) noexcept {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // Without the cast, bytes above 127 would sign-extend where char is signed and change the
        // hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool InShard(const fs::path& file, const fs::path& start, Shard shard) {
    // Also keeps a count of 0 from reaching the modulo below.
    if (shard.count <= 1) return true;
    fs::path key = RelativeToStart(file, start);
    if (key.empty()) key = fs::absolute(file).lexically_normal();
    // The generic form: the same name on every system that could share the archive.
    return StableHash(key.generic_string()) % shard.count == shard.index;
}

void KeepShard(std::vector<fs::path>& files, const fs::path& start, Shard shard) {
    if (shard.count <= 1) return;
    std::erase_if(files, [&](const fs::path& file) { return !InShard(file, start, shard); });
}

} // namespace halvorin
