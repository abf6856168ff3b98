#pragma once

#include "huffman_tree.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace halvorin::imq {

// Turns one compressed line record into pixel values: the first byte is the first value, then
// code words, read from the most significant bit of each byte, each give the difference to
// the value before. Codes up to kTableBits long are looked up at once, with the codes that
// follow them within those bits (most differences take three or four bits, so a lookup
// usually yields two or three values); longer ones finish with a walk down the tree.
class LineDecoder {
  public:
    LineDecoder(const HuffmanTree& tree, std::size_t width);

    // Writes the values the record holds to line[0 ..] and returns how many: the width for
    // a whole line. Positions it does not reach keep what they held: a short line shows the
    // rest of the line before, as the archives expect. Surplus bits and a code word cut off
    // by the record's end are ignored.
    std::size_t Decode(std::span<const std::uint8_t> record, std::span<std::uint8_t> line);

  private:
    static constexpr unsigned kTableBits = 11;
    static constexpr unsigned kMaxRun = 3;

    struct Step {
        std::uint16_t target; // a leaf's difference, or the inner node reached after kTableBits
        std::uint8_t bits;    // bits the step consumes
        bool leaf;
        // The whole codes the pattern holds from its start, the first one included: their
        // count, their bits, and the sum of their differences up to each (the last sum
        // repeated to the end), so that a run costs no branch on its length.
        std::uint8_t run;
        std::uint8_t runBits;
        std::uint8_t sums[kMaxRun];
    };
    struct WalkNode {
        std::int32_t child[2];
        std::uint8_t delta;
        bool leaf;
    };

    void BuildTable(std::int32_t root);
    Step StepOf(std::int32_t root, unsigned pattern) const;
    std::size_t DecodeInto(std::span<const std::uint8_t> record, std::uint8_t* out) const;

    std::size_t width_;
    std::vector<WalkNode> nodes_;
    std::vector<Step> table_;
    // The line as decoded, with room for a run's sums past its end.
    std::vector<std::uint8_t> scratch_;
};

} // namespace halvorin::imq
