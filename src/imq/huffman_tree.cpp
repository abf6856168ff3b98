#include "huffman_tree.h"

#include "imq.h"

#include <algorithm>
#include <cstddef>

namespace halvorin::imq {

namespace {

struct Entry {
    // Signed on purpose: a damaged count of 2^31 or more sorts before the zeros, so none are
    // dropped, and sums wrap. That is what the archive decompressor did with such files.
    std::int32_t weight;
    std::int32_t node;
};

std::int32_t WrappingSum(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::vector<Entry> SortedLeaves(const EncodingHistogram& counts, HuffmanTree& tree) {
    // One leaf more than there are symbols: the dummy keeps the list at 512 entries and, with
    // weight 0, only takes part when a damaged count keeps the zeros in.
    std::vector<Entry> list;
    list.reserve(kSymbols + 1);
    for (std::int32_t k = 0; k <= kSymbols; ++k) {
        HuffmanTree::Node leaf;
        leaf.symbol = k;
        tree.nodes.push_back(leaf);
        const std::uint32_t count = k < kSymbols ? counts[static_cast<std::size_t>(k)] : 0;
        list.push_back({static_cast<std::int32_t>(count), k});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry& a, const Entry& b) { return a.weight < b.weight; });
    const auto firstNonZero =
        std::find_if(list.begin(), list.end(), [](const Entry& e) { return e.weight != 0; });
    list.erase(list.begin(), firstNonZero);
    return list;
}

} // namespace

HuffmanTree BuildHuffmanTree(const EncodingHistogram& counts) {
    HuffmanTree tree;
    tree.nodes.reserve(2 * (kSymbols + 1));
    std::vector<Entry> list = SortedLeaves(counts, tree);
    if (list.size() < 2)
        throw ImqError("damaged encoding histogram: fewer than two non-zero counts");

    while (list.size() >= 2) {
        const Entry a = list[0];
        const Entry b = list[1];
        HuffmanTree::Node inner;
        inner.child[0] = a.node;
        inner.child[1] = b.node;
        tree.nodes.push_back(inner);
        const Entry merged{WrappingSum(a.weight, b.weight),
                           static_cast<std::int32_t>(tree.nodes.size() - 1)};
        list.erase(list.begin(), list.begin() + 2);
        // Before the first entry of equal or greater weight: a new node goes ahead of ties.
        const auto at = std::find_if(list.begin(), list.end(),
                                     [&](const Entry& e) { return e.weight >= merged.weight; });
        list.insert(at, merged);
    }
    tree.root = list.front().node;
    return tree;
}

} // namespace halvorin::imq
