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

void MarkCutOff(DecodeSummary& summary, std::size_t line, bool kept) {
    summary.cutOff = true;
    summary.warnings.push_back("the file is cut off in image line " + std::to_string(line) +
                               (kept ? "" : "; that line is left out"));
}

void NoteShortLine(DecodeSummary& summary, std::size_t line) {
    if (summary.shortLines++ == 0) summary.firstShortLine = line;
}

void WarnShortLines(DecodeSummary& summary) {
    if (summary.shortLines == 0) return;
    summary.warnings.push_back(std::to_string(summary.shortLines) +
                               " image line(s) hold fewer values than a line, the first is "
                               "line " +
                               std::to_string(summary.firstShortLine) +
                               "; the rest of each repeats the line before");
}

} // namespace

DecodeSummary Decompress(std::span<const std::uint8_t> file, const LineSink& sink) {
    if (file.empty()) throw ImqError("the file is empty");
    DecodeSummary summary;
    RecordReader records(file);
    const LabelFacts label = ReadLabel(records);
    summary.labelChecksum = label.checksum;
    summary.labelLines = label.lines;
    summary.layout = ChooseLayout(label, summary.warnings);
    const ObjectRecords& objects =
        summary.layout.mission == Mission::Voyager ? kVoyagerObjects : kVikingObjects;

    SkipRecords(records, objects.imageHistogram);
    const EncodingHistogram counts = ReadEncodingHistogram(records, objects);
    SkipRecords(records, objects.tablesBeforeImage);
    // Without a single line there is nothing worth writing.
    if (records.cutOff()) throw ImqError("the file is cut off before the first image line");
    LineDecoder decoder(BuildHuffmanTree(counts), summary.layout.width);

    // One buffer for the whole image: a line that ends early keeps the previous line's values.
    const std::size_t width = summary.layout.width;
    std::vector<std::uint8_t> line(width, 0);
    while (summary.lines < summary.layout.maxLines) {
        const Record record = records.Next();
        if (record.data.empty()) {
            if (record.status == RecordStatus::CutOff)
                MarkCutOff(summary, summary.lines + 1, false);
            break;
        }
        const std::size_t values = decoder.Decode(record.data, line);
        const bool cut = record.status == RecordStatus::CutOff;
        // A cut line lacks values the file had: it is not handed on as if it were whole.
        // A whole record with too few values is, as the archives' decompressor wrote it.
        if (cut) MarkCutOff(summary, summary.lines + 1, values == width);
        if (cut && values < width) break;
        ++summary.lines;
        if (values < width) NoteShortLine(summary, summary.lines);
        summary.pixelSum = std::accumulate(line.begin(), line.end(), summary.pixelSum);
        sink(line);
        if (cut) break;
    }
    summary.unusedBytes = file.size() - records.position();
    WarnShortLines(summary);
    return summary;
}

std::optional<std::string> WhyIncomplete(const DecodeSummary& summary) {
    const std::size_t most = summary.layout.maxLines;
    const auto promised = summary.labelLines.value_or(0);
    const std::size_t expected = promised > 0 && static_cast<std::uint64_t>(promised) < most
                                     ? static_cast<std::size_t>(promised)
                                     : most;
    if (summary.cutOff)
        return "the file is cut off after image line " + std::to_string(summary.lines);
    if (summary.lines < expected)
        return "the file ends after image line " + std::to_string(summary.lines) + " of " +
               std::to_string(expected);
    if (summary.shortLines > 0)
        return "image line " + std::to_string(summary.firstShortLine) +
               " holds fewer values than a line";
    const auto checksum = summary.labelChecksum;
    if (checksum && (*checksum < 0 || static_cast<std::uint64_t>(*checksum) != summary.pixelSum))
        return "the label's CHECKSUM " + std::to_string(*checksum) +
               " differs from the sum of the decoded pixels " + std::to_string(summary.pixelSum);
    return std::nullopt;
}

DecompressedImage Decompress(std::span<const std::uint8_t> file) {
    DecompressedImage image;
    image.summary = Decompress(file, [&](std::span<const std::uint8_t> line) {
        image.pixels.insert(image.pixels.end(), line.begin(), line.end());
    });
    return image;
}

} // namespace halvorin::imq
