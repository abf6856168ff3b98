/*
 * Turns lines of pixel values into Huffman-coded records and lays them out, with label, histograms
 * and tables, as the bytes of one file. Compress counts the differences between neighbouring
 * values, CodeWords builds a tree from those counts, and CodeLine writes each line with the
 * resulting codes. Assemble stores the same counts, from which a decoder can rebuild the tree.
 * Counts and codes share one index, 255 + previous - current, which runs from 0 to 510. Assemble
 * recomputes nothing, so a change made to the parts after Compress reaches the file as it is.
 */
#include "test_encoder.h"

#include <algorithm>
#include <list>
#include <memory>

namespace halvorin::test::imq {

using halvorin::imq::Mission;

namespace {

// A leaf has a symbol from 0 to 510 and no children; an inner node has both children, which
// Collect relies on when it follows them unchecked.
struct Node {
    std::uint64_t weight;
    int symbol; // -1 for an inner node
    std::shared_ptr<Node> zero, one;
};

// Inserts behind every node of smaller weight; `afterTies` decides where equal weights go.
void InsertSorted(std::list<std::shared_ptr<Node>>& list, std::shared_ptr<Node> node,
                  bool afterTies) {
    // With weights 2, 3, 3, 5 in the list, a new 3 lands before the 5 when afterTies is true and
    // before the first 3 when it is false.
    auto at = list.begin();
    while (at != list.end() &&
           ((*at)->weight < node->weight || (afterTies && (*at)->weight == node->weight)))
        ++at;
    list.insert(at, std::move(node));
}

// The path from the root is the code. If a single symbol occurs, the root is itself a leaf and its
// code stays empty.
void Collect(const Node& node, const std::string& prefix, std::array<std::string, 511>& codes) {
    if (node.symbol >= 0) {
        codes[static_cast<std::size_t>(node.symbol)] = prefix;
        return;
    }
    Collect(*node.zero, prefix + '0', codes);
    Collect(*node.one, prefix + '1', codes);
}

std::string Padded(std::string text, std::size_t column) {
    text.resize(std::max(text.size(), column), ' ');
    return text;
}

// Counted from 0, the equals sign stands at index 33 and the value starts at 35, as long as the
// keyword has at most 33 characters.
std::string Keyword(const std::string& keyword, const std::string& value) {
    return Padded(keyword, 33) + "= " + value;
}

// The first value is stored raw, since a difference needs a value before it; the line must
// therefore not be empty. The step from 10 to 12 is coded as symbol 255 + 10 - 12 = 253.
Bytes CodeLine(const Bytes& values, const std::array<std::string, 511>& codes) {
    Bytes record{values.front()};
    std::string bits;
    for (std::size_t i = 1; i < values.size(); ++i)
        bits += codes[static_cast<std::size_t>(255 + values[i - 1] - values[i])];
    // 13 bits get 3 zeros and become 16; 16 bits get 8 and become 24.
    bits.append(8 - bits.size() % 8, '0'); // always at least one padding bit
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        std::uint8_t byte = 0;
        for (std::size_t b = 0; b < 8; ++b)
            byte = static_cast<std::uint8_t>(byte << 1 | (bits[i + b] == '1'));
        record.push_back(byte);
    }
    return record;
}

// The last piece may be shorter: the 2044 bytes of the difference histogram become records of 836,
// 836 and 372 bytes for Voyager.
void AppendCut(Bytes& file, const Bytes& object, std::size_t recordSize) {
    for (std::size_t at = 0; at < object.size(); at += recordSize)
        AppendRecord(file, Bytes(object.begin() + static_cast<std::ptrdiff_t>(at),
                                 object.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min(object.size(), at + recordSize))));
}

} // namespace

std::size_t ValuesPerLine(Mission mission) {
    return mission == Mission::Voyager ? 836 : 1204;
}

std::vector<std::string> StandardLabel(Mission mission) {
    const bool voyager = mission == Mission::Voyager;
    return {
        "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL",
        Keyword("RECORD_TYPE", "VARIABLE_LENGTH"),
        Keyword("RECORD_BYTES", voyager ? "836" : "1204"),
        "OBJECT                           = IMAGE",
        Keyword(" LINES", voyager ? "800" : "1056"),
        Keyword(" LINE_SAMPLES", voyager ? "800" : "1204"),
        "END_OBJECT",
    };
}

std::array<std::string, 511> CodeWords(const Counts& counts) {
    std::list<std::shared_ptr<Node>> list;
    // Symbols enter in rising order and go behind their equals, so symbols with the same count
    // stay in rising order.
    for (int k = 0; k < 511; ++k)
        if (counts[static_cast<std::size_t>(k)] != 0)
            InsertSorted(
                list, std::make_shared<Node>(Node{counts[static_cast<std::size_t>(k)], k, {}, {}}),
                true);
    // The lightest node becomes the 0 branch and the next the 1 branch, while their parent goes
    // ahead of its equals. Counts 1, 1, 2 first merge into an inner 2 that stands before the leaf
    // 2, which gives the codes 00, 01 and 1.
    while (list.size() >= 2) {
        auto zero = list.front();
        list.pop_front();
        auto one = list.front();
        list.pop_front();
        const std::uint64_t weight = zero->weight + one->weight;
        InsertSorted(list, std::make_shared<Node>(Node{weight, -1, zero, one}), false);
    }
    std::array<std::string, 511> codes;
    if (!list.empty()) Collect(*list.front(), "", codes);
    return codes;
}

ImqParts Compress(Mission mission, const std::vector<Bytes>& lines) {
    ImqParts parts;
    parts.mission = mission;
    parts.label = StandardLabel(mission);
    // One tree serves the whole file, so every line is counted before the first is coded.
    for (const Bytes& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            ++parts.counts[static_cast<std::size_t>(255 + line[i - 1] - line[i])];
    const auto codes = CodeWords(parts.counts);
    for (const Bytes& line : lines) parts.lines.push_back(CodeLine(line, codes));
    return parts;
}

void AppendRecord(Bytes& file, const Bytes& data) {
    // The length leaves out the pad byte: "END" is written as 03 00 45 4E 44 00. Two bytes hold
    // it, so data may have at most 65535 bytes.
    file.push_back(static_cast<std::uint8_t>(data.size() & 0xFF));
    file.push_back(static_cast<std::uint8_t>(data.size() >> 8));
    file.insert(file.end(), data.begin(), data.end());
    if (data.size() % 2 == 1) file.push_back(0);
}

Bytes Assemble(const ImqParts& parts) {
    const bool voyager = parts.mission == Mission::Voyager;
    const std::size_t recordSize = voyager ? 836 : 1204;
    Bytes file;
    for (const std::string& line : parts.label) AppendRecord(file, Bytes(line.begin(), line.end()));
    AppendRecord(file, Bytes{'E', 'N', 'D'});

    AppendCut(file, Bytes(1024, 0x11), recordSize); // image histogram: decoding ignores it
    Bytes histogram;
    for (std::uint32_t count : parts.counts)
        for (int shift = 0; shift < 32; shift += 8)
            histogram.push_back(static_cast<std::uint8_t>(count >> shift));
    AppendCut(file, histogram, recordSize);
    AppendRecord(file, Bytes(voyager ? 242 : 152, 0x22)); // engineering table
    if (!voyager)
        for (int i = 0; i < 1056; ++i) AppendRecord(file, Bytes(62, 0x33)); // line headers
    for (const Bytes& line : parts.lines) AppendRecord(file, line);
    return file;
}

} // namespace halvorin::test::imq
