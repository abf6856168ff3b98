#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace halvorin::imq {

// Index k of the encoding histogram counts the differences pixel[i] - pixel[i-1] = 255 - k.
inline constexpr int kSymbols = 511;
using EncodingHistogram = std::array<std::uint32_t, kSymbols>;

// The code is not canonical: its bit patterns follow from the exact order of merges, so the
// tree is rebuilt the way the archives' encoder built it.
struct HuffmanTree {
    static constexpr std::int32_t kNone = -1;

    struct Node {
        std::int32_t child[2] = {kNone, kNone}; // by bit value
        std::int32_t symbol = kNone;            // the leaf's k; kNone for an inner node
        bool leaf() const noexcept { return symbol != kNone; }
    };

    std::vector<Node> nodes;
    std::int32_t root = kNone;
};

// Builds the tree of the counts; throws ImqError when they leave no tree to walk (fewer than
// two symbols), which only a damaged file has.
HuffmanTree BuildHuffmanTree(const EncodingHistogram& counts);

} // namespace halvorin::imq
