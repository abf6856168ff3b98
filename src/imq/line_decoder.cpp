#include "line_decoder.h"

#include <bit>
#include <cstring>

namespace halvorin::imq {

namespace {

// The difference a symbol adds, modulo 256: symbol k stands for 255 - k. The dummy leaf 511,
// reachable only in damaged trees, adds nothing.
std::uint8_t DeltaOf(std::int32_t symbol) {
    return static_cast<std::uint8_t>(255 - symbol);
}

// The line's code bits, most significant first, in a 64-bit window. Past the end of the data
// the window fills with zeros; `left` counts the bits that really exist.
class BitWindow {
  public:
    explicit BitWindow(std::span<const std::uint8_t> data) : data_(data), left_(data.size() * 8) {}

    std::size_t left() const noexcept { return left_; }

    // Ensures at least 56 bits in the window.
    void Refill() noexcept {
        if (next_ + 8 <= data_.size()) {
            std::uint64_t word;
            std::memcpy(&word, data_.data() + next_, 8);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
            bits_ |= word >> count_;
            next_ += (63 - count_) >> 3;
            count_ |= 56;
            return;
        }
        while (count_ <= 56) {
            const std::uint64_t byte = next_ < data_.size() ? data_[next_] : 0;
            ++next_;
            bits_ |= byte << (56 - count_);
            count_ += 8;
        }
    }

    unsigned Peek(unsigned n) const noexcept { return static_cast<unsigned>(bits_ >> (64 - n)); }

    void Skip(unsigned n) noexcept {
        bits_ <<= n;
        count_ -= n;
        left_ -= n;
    }

    unsigned count() const noexcept { return count_; }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t next_ = 0;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
    std::size_t left_;
};

} // namespace

LineDecoder::LineDecoder(const HuffmanTree& tree, std::size_t width) : width_(width) {
    nodes_.reserve(tree.nodes.size());
    for (const HuffmanTree::Node& node : tree.nodes)
        nodes_.push_back({{node.child[0], node.child[1]},
                          node.leaf() ? DeltaOf(node.symbol) : std::uint8_t{0},
                          node.leaf()});
    BuildTable(tree.root);
}

void LineDecoder::BuildTable(std::int32_t root) {
    table_.resize(std::size_t{1} << kTableBits);
    for (std::size_t pattern = 0; pattern < table_.size(); ++pattern)
        table_[pattern] = StepOf(root, static_cast<unsigned>(pattern));
}

// Walks the codes of one kTableBits-bit pattern from its most significant bit.
LineDecoder::Step LineDecoder::StepOf(std::int32_t root, unsigned pattern) const {
    Step step{0, static_cast<std::uint8_t>(kTableBits), false, 0, 0, {}};
    std::int32_t node = root;
    for (unsigned i = 0; i < kTableBits && step.run < kMaxRun; ++i) {
        node = nodes_[static_cast<std::size_t>(node)].child[(pattern >> (kTableBits - 1 - i)) & 1];
        const WalkNode& reached = nodes_[static_cast<std::size_t>(node)];
        if (!reached.leaf) continue;
        if (step.run == 0) {
            step.target = reached.delta;
            step.bits = static_cast<std::uint8_t>(i + 1);
            step.leaf = true;
        }
        const std::uint8_t before = step.run == 0 ? 0 : step.sums[step.run - 1];
        for (unsigned k = step.run; k < kMaxRun; ++k)
            step.sums[k] = static_cast<std::uint8_t>(before + reached.delta);
        ++step.run;
        step.runBits = static_cast<std::uint8_t>(i + 1);
        node = root;
    }
    if (!step.leaf) step.target = static_cast<std::uint16_t>(node);
    return step;
}

std::size_t LineDecoder::Decode(std::span<const std::uint8_t> record,
                                std::span<std::uint8_t> line) {
    if (record.empty() || line.size() < width_) return 0;
    // Runs write all kMaxRun sums, past the run's own values: into the scratch line, so
    // that positions the record does not reach keep what the caller's line held.
    scratch_.resize(width_ + kMaxRun);
    std::uint8_t* const out = scratch_.data();
    const std::size_t n = DecodeInto(record, out);
    std::memcpy(line.data(), out, n);
    return n;
}

std::size_t LineDecoder::DecodeInto(std::span<const std::uint8_t> record, std::uint8_t* out) const {
    std::uint8_t value = record[0];
    out[0] = value;
    std::size_t n = 1;
    BitWindow bits(record.subspan(1));
    while (n < width_) {
        if (bits.count() < kTableBits) bits.Refill();
        const Step& step = table_[bits.Peek(kTableBits)];
        if (step.leaf && step.runBits <= bits.left() && n + step.run <= width_) {
            bits.Skip(step.runBits);
            for (unsigned i = 0; i < kMaxRun; ++i)
                out[n + i] = static_cast<std::uint8_t>(value + step.sums[i]);
            value = static_cast<std::uint8_t>(value + step.sums[kMaxRun - 1]);
            n += step.run;
            continue;
        }
        if (step.bits > bits.left()) return n; // the last code word is incomplete
        bits.Skip(step.bits);
        if (step.leaf) {
            value = static_cast<std::uint8_t>(value + step.target);
            out[n++] = value;
            continue;
        }
        const WalkNode* node = &nodes_[step.target];
        do {
            if (bits.left() == 0) return n;
            if (bits.count() == 0) bits.Refill();
            node = &nodes_[static_cast<std::size_t>(node->child[bits.Peek(1)])];
            bits.Skip(1);
        } while (!node->leaf);
        value = static_cast<std::uint8_t>(value + node->delta);
        out[n++] = value;
    }
    return n;
}

} // namespace halvorin::imq
