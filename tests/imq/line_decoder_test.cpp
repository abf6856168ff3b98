#include "huffman_tree.h"
#include "line_decoder.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace halvorin::imq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The rule, one bit at a time down the tree: the first byte is the first value, each code
// word adds 255 - symbol; a code word cut off by the record's end, and everything past the
// width, is ignored; positions not reached keep what the line held.
std::size_t DecodeByWalking(const HuffmanTree& tree, const Bytes& record, std::size_t width,
                            Bytes& line) {
    if (record.empty()) return 0;
    std::uint8_t value = record[0];
    line[0] = value;
    std::size_t n = 1;
    const std::size_t bitCount = (record.size() - 1) * 8;
    std::size_t bit = 0;
    while (n < width) {
        const HuffmanTree::Node* node = &tree.nodes[static_cast<std::size_t>(tree.root)];
        while (!node->leaf()) {
            if (bit == bitCount) return n;
            const int b = (record[1 + bit / 8] >> (7 - bit % 8)) & 1;
            ++bit;
            node = &tree.nodes[static_cast<std::size_t>(node->child[b])];
        }
        value = static_cast<std::uint8_t>(value + 255 - node->symbol);
        line[n++] = value;
    }
    return n;
}

// Counts that give codes from one or two bits up to far beyond one table lookup: a few
// common differences and a long tail of rare ones, as on real frames and harsher.
EncodingHistogram SkewedCounts(std::mt19937& random) {
    EncodingHistogram counts{};
    const int used = std::uniform_int_distribution<int>(2, 511)(random);
    const double fall = std::uniform_real_distribution<double>(0.5, 0.99)(random);
    double weight = 1e9;
    for (int k = 0; k < used; ++k) {
        const int symbol = std::uniform_int_distribution<int>(0, 510)(random);
        counts[static_cast<std::size_t>(symbol)] += static_cast<std::uint32_t>(weight) + 1;
        weight *= fall;
    }
    return counts;
}

// Table lookups of several codes at once, their shortcut and the tree walk for long codes
// against the rule, over random trees, random bits, records ending anywhere (inside a code
// word too) and widths from one value to a Viking line.
TEST(LineDecoder, AgreesWithWalkingTheTreeBitByBit) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        const HuffmanTree tree = BuildHuffmanTree(SkewedCounts(random));
        const std::size_t width = std::uniform_int_distribution<std::size_t>(1, 1204)(random);
        LineDecoder decoder(tree, width);
        for (int line = 0; line < 8; ++line) {
            Bytes record(std::uniform_int_distribution<std::size_t>(0, width + 8)(random));
            for (auto& byte : record) byte = static_cast<std::uint8_t>(random());
            const auto held = static_cast<std::uint8_t>(random());
            Bytes expected(width, held);
            Bytes decoded(width, held);
            const std::size_t want = DecodeByWalking(tree, record, width, expected);
            ASSERT_EQ(decoder.Decode(record, decoded), want) << "round " << round;
            ASSERT_EQ(decoded, expected) << "round " << round << " width " << width;
        }
    }
}

TEST(LineDecoder, DecodesNothingIntoALineNarrowerThanItsWidth) {
    EncodingHistogram counts{};
    counts[255] = 3;
    counts[254] = 1;
    LineDecoder decoder(BuildHuffmanTree(counts), 4);
    Bytes line(3, 7);
    EXPECT_EQ(decoder.Decode(Bytes{1, 0, 0}, line), 0u);
    EXPECT_EQ(line, Bytes(3, 7));
}

} // namespace
} // namespace halvorin::imq
