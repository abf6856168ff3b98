#include "huffman_tree.h"
#include "imq.h"
#include "imq_label.h"
#include "line_decoder.h"
#include "record_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>

namespace halvorin::imq {

namespace {

// Where the objects before the image lie, in records; the archives' decompressor never read
// the label's pointers but took the objects in this order.
struct ObjectRecords {
    std::size_t imageHistogram;
    std::size_t encodingHistogram;
    std::size_t encodingRecordSize; // offset of each histogram record in the 2044 bytes
    std::size_t tablesBeforeImage;  // engineering table, and for Viking the line headers
};

constexpr ObjectRecords kVoyagerObjects{2, 3, 836, 1};
constexpr ObjectRecords kVikingObjects{1, 2, 1204, 1 + 1056};

Layout ChooseLayout(const LabelFacts& label, std::vector<std::string>& warnings) {
    if (label.recordBytes) return *label.recordBytes == 836 ? kVoyager : kVikingOrbiter;
    if (label.lineSamples == std::int64_t{800}) {
        warnings.emplace_back("the label has no RECORD_BYTES; decoded as Voyager "
                              "(LINE_SAMPLES = 800)");
        return kVoyager;
    }
    warnings.emplace_back("the label has no RECORD_BYTES; decoded as Viking Orbiter");
    return kVikingOrbiter;
}

void SkipRecords(RecordReader& records, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) records.Next();
}

// The records land at fixed offsets of one buffer, as in the archives' decompressor, so a
// longer record is overwritten by the next; a shorter one leaves zeros.
EncodingHistogram ReadEncodingHistogram(RecordReader& records, const ObjectRecords& objects) {
    std::array<std::uint8_t, kSymbols * 4> bytes{};
    for (std::size_t i = 0; i < objects.encodingHistogram; ++i) {
        const Record record = records.Next();
        const std::size_t offset = i * objects.encodingRecordSize;
        if (offset >= bytes.size()) continue;
        const std::size_t n = std::min(record.data.size(), bytes.size() - offset);
        std::copy_n(record.data.begin(), n, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    EncodingHistogram counts;
    for (std::size_t k = 0; k < counts.size(); ++k)
        counts[k] = bytes[4 * k] | (std::uint32_t{bytes[4 * k + 1]} << 8) |
                    (std::uint32_t{bytes[4 * k + 2]} << 16) |
                    (std::uint32_t{bytes[4 * k + 3]} << 24);
    return counts;
}

void MarkCutOff(DecodeSummary& summary, std::size_t line) {
    summary.cutOff = true;
    summary.warnings.push_back("the file is cut off in image line " + std::to_string(line));
}

} // namespace

DecodeSummary Decompress(std::span<const std::uint8_t> file, const LineSink& sink) {
    if (file.empty()) throw ImqError("the file is empty");
    DecodeSummary summary;
    RecordReader records(file);
    const LabelFacts label = ReadLabel(records);
    summary.labelChecksum = label.checksum;
    summary.layout = ChooseLayout(label, summary.warnings);
    const ObjectRecords& objects =
        summary.layout.mission == Mission::Voyager ? kVoyagerObjects : kVikingObjects;

    SkipRecords(records, objects.imageHistogram);
    const EncodingHistogram counts = ReadEncodingHistogram(records, objects);
    SkipRecords(records, objects.tablesBeforeImage);
    // Without a single line there is nothing worth writing.
    if (records.cutOff()) throw ImqError("the file is cut off before the first image line");
    const LineDecoder decoder(BuildHuffmanTree(counts), summary.layout.width);

    // One buffer for the whole image: a line that ends early keeps the previous line's values.
    std::vector<std::uint8_t> line(summary.layout.width, 0);
    while (summary.lines < summary.layout.maxLines) {
        const Record record = records.Next();
        if (record.data.empty()) {
            if (record.status == RecordStatus::CutOff) MarkCutOff(summary, summary.lines + 1);
            break;
        }
        decoder.Decode(record.data, line);
        ++summary.lines;
        summary.pixelSum = std::accumulate(line.begin(), line.end(), summary.pixelSum);
        sink(line);
        if (record.status == RecordStatus::CutOff) {
            MarkCutOff(summary, summary.lines);
            break;
        }
    }
    return summary;
}

DecompressedImage Decompress(std::span<const std::uint8_t> file) {
    DecompressedImage image;
    image.summary = Decompress(file, [&](std::span<const std::uint8_t> line) {
        image.pixels.insert(image.pixels.end(), line.begin(), line.end());
    });
    return image;
}

} // namespace halvorin::imq
