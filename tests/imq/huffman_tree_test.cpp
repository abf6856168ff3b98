#include "huffman_tree.h"
#include "imq.h"
#include "test_encoder.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace halvorin::imq {
namespace {

// The code word of every leaf, '0'/'1' per bit from the root; symbol 511 is the dummy.
std::array<std::string, 512> Codes(const HuffmanTree& tree) {
    std::array<std::string, 512> codes;
    std::function<void(std::int32_t, const std::string&)> walk = [&](std::int32_t index,
                                                                     const std::string& prefix) {
        const HuffmanTree::Node& node = tree.nodes[static_cast<std::size_t>(index)];
        if (node.leaf()) {
            codes[static_cast<std::size_t>(node.symbol)] = prefix;
            return;
        }
        walk(node.child[0], prefix + '0');
        walk(node.child[1], prefix + '1');
    };
    walk(tree.root, "");
    return codes;
}

TEST(HuffmanTree, WorkedExampleGivesItsCodeWords) {
    EncodingHistogram counts{};
    counts[253] = 1;
    counts[254] = 3;
    counts[255] = 6;
    counts[256] = 2;
    counts[257] = 1;
    const auto codes = Codes(BuildHuffmanTree(counts));
    EXPECT_EQ(codes[255], "0");
    EXPECT_EQ(codes[254], "10");
    EXPECT_EQ(codes[256], "111"); // a merged node goes ahead of the leaf of equal weight
    EXPECT_EQ(codes[253], "1100");
    EXPECT_EQ(codes[257], "1101");
    EXPECT_EQ(codes[0], "");   // zero counts get no leaf
    EXPECT_EQ(codes[511], ""); // nor does the dummy
}

TEST(HuffmanTree, AgreesWithTheTestEncoderOnTieHeavyCounts) {
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        EncodingHistogram counts{};
        // Few distinct small weights make many ties, in the leaves and in the sums.
        std::uniform_int_distribution<int> symbol(0, 510), weight(1, 4), used(2, 60);
        for (int i = used(random); i > 0; --i)
            counts[static_cast<std::size_t>(symbol(random))] =
                static_cast<std::uint32_t>(weight(random));
        const auto libraryCodes = Codes(BuildHuffmanTree(counts));
        const auto encoderCodes = test::imq::CodeWords(counts);
        for (std::size_t k = 0; k < 511; ++k) ASSERT_EQ(libraryCodes[k], encoderCodes[k]) << k;
    }
}

TEST(HuffmanTree, FewerThanTwoCountsIsADamagedHistogram) {
    EncodingHistogram none{};
    EXPECT_THROW(BuildHuffmanTree(none), ImqError);
    EncodingHistogram one{};
    one[255] = 668000;
    try {
        BuildHuffmanTree(one);
        FAIL() << "a single count cannot make a code";
    } catch (const ImqError& e) {
        EXPECT_NE(std::string(e.what()).find("damaged encoding histogram"), std::string::npos);
    }
}

TEST(HuffmanTree, CountsFromTwoToThe31KeepEveryLeaf) {
    // Read as negative, such a count sorts before the zeros, so no leaf is dropped: the
    // archive decompressor then built a tree of all 512 leaves, the dummy among them.
    EncodingHistogram counts{};
    counts[7] = 0x80000000u;
    const HuffmanTree tree = BuildHuffmanTree(counts);
    EXPECT_EQ(tree.nodes.size(), 512u + 511u);
    const auto codes = Codes(tree);
    for (std::size_t k = 0; k < codes.size(); ++k) EXPECT_FALSE(codes[k].empty()) << k;
    // The smallest weights merge first: the negative one and then the zeros in index order.
    EXPECT_EQ(codes[7].size(), 511u);
}

} // namespace
} // namespace halvorin::imq
