#include "fuzz_harness.h"

#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "decode_file.h"
#include "errors.h"
#include "geometry.h"
#include "imq.h"
#include "memory_files.h"
#include "names.h"
#include "pds3_label.h"
#include "picture.h"
#include "picture_encoder.h"
#include "raster_plane.h"
#include "raster_readers.h"
#include "rawdata.h"
#include "record_label.h"
#include "vicar_items.h"
#include "vicar_label.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>

namespace halvorin::fuzz {
namespace {

// The largest bitmap any decoder may answer with: the toolkit's default caps.
constexpr long long kMaxPixels = GeometryCaps{}.maxPixels;

void Expect(bool condition, const std::string& what) {
    if (!condition) throw Finding(what);
}

// A name the mask matches: '?' becomes a digit (several commands want numeric names or
// extensions), '*' a few digits. The folder is never looked at: the files are in memory.
std::filesystem::path NameFor(const std::string& mask) {
    std::string name;
    for (char c : mask) {
        if (c == '?')
            name += '1';
        else if (c == '*')
            name += "2345";
        else
            name += c;
    }
    return std::filesystem::path("/fuzz") / name;
}

std::vector<const Command*> DrawingCommands() {
    std::vector<const Command*> commands;
    for (const Command& command : Commands())
        if (command.decode && !command.decompress) commands.push_back(&command);
    return commands;
}

// A run's worker: its buffers are kept from input to input, as the run keeps them from file
// to file (allocating them per input would spend most of the time in the kernel). Each
// input starts from a fresh worker's state, so that a kept input replays alone.
struct Worker {
    RawData raw;
    Bitmap bitmap;
    BrightnessRange range;
    CompanionBuffers companions;
    PictureEncoder encoder;

    // Each input starts from a fresh worker's buffers as the run leaves them between
    // files: whatever bitmap the last file left, which the decoder must size itself.
    void prepare() { range = BrightnessRange{}; }
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

// Decodes data (split into its parts) with command as a run's worker does; the worker's
// bitmap is the picture the run would write. False when the command refused the input.
bool Decode(const Command& command, std::span<const std::uint8_t> data, Worker& worker) {
    const auto parts = SplitParts(data);
    // Derived from the input, so that a kept input replays the same way: which of the
    // command's masks names the file, and the brightness stretch.
    const std::string& mask = command.masks[(data.size() / 2) % command.masks.size()];
    const bool stretch = data.size() % 2 == 1;

    MemoryFiles files;
    const std::filesystem::path input = NameFor(mask);
    files.files.push_back({input, parts[0]});
    for (std::size_t k = 0; k < command.companions.size() && k + 1 < parts.size(); ++k)
        files.files.push_back({ReplaceExtension(input, command.companions[k]), parts[k + 1]});

    worker.prepare();
    Bitmap& bitmap = worker.bitmap;
    DecodeContext context{worker.raw, bitmap, worker.range, stretch,
                          command.outputBase ? command.outputBase(input) : input};
    context.companions = &worker.companions;
    DecodeResult result;
    try {
        result = DecodeFile(command, files, context);
    } catch (const DecodeError&) {
        return false;
    } catch (const IoError&) {
        return false;
    } catch (const LabelValueError&) {
        return false;
    } catch (const std::bad_alloc&) {
        throw Finding(command.id + ": out of memory");
    } catch (const std::exception& e) {
        throw Finding(command.id +
                      ": neither DecodeError, IoError nor LabelValueError: " + e.what());
    }
    Expect(bitmap.width() >= 1 && bitmap.height() >= 1, command.id + ": an empty bitmap");
    Expect(static_cast<long long>(bitmap.width()) * bitmap.height() <= kMaxPixels,
           command.id + ": a bitmap beyond the caps");
    Expect(result.rows >= 0 && result.rows <= bitmap.height(),
           command.id + ": more rows than the bitmap");
    return true;
}

void Imq(std::span<const std::uint8_t> data) {
    try {
        std::size_t lines = 0;
        std::size_t width = 0;
        const imq::DecodeSummary summary =
            imq::Decompress(data, [&](std::span<const std::uint8_t> line) {
                ++lines;
                width = line.size();
            });
        Expect(summary.lines == lines, "imq: the summary counts other lines than it handed over");
        Expect(lines == 0 || width == summary.layout.width, "imq: a line of the wrong width");
        Expect(lines <= summary.layout.maxLines, "imq: more lines than the layout holds");
    } catch (const imq::ImqError&) {
    }
}

// A label value its keyword cannot take is refused; anything else it throws is a finding.
template <typename Read> void Refusable(Read&& read) {
    try {
        read();
    } catch (const LabelValueError&) {
    }
}

void Pds(std::span<const std::uint8_t> data) {
    const PdsLabel label = PdsLabel::Parse(data.data(), data.size());
    Expect(label.length() <= data.size(), "pds: a label longer than its file");
    const PdsLabel lenient = PdsLabel::Parse(data.data(), data.size(), BadValues::Nothing);
    for (const char* keyword : {"LINES", "LINE_SAMPLES", "SAMPLE_BITS", "SAMPLE_TYPE",
                                "RECORD_BYTES", "LABEL_RECORDS", "FILE_RECORDS", "RECORD_TYPE"}) {
        if (const auto value = label.value(keyword)) ParsePdsNumber(*value);
        label.text(keyword);
        Refusable([&] { label.integer(keyword); });
        lenient.integer(keyword);
    }
    for (const char* object : {"IMAGE", "IMAGE_HEADER", "TABLE", "HISTOGRAM"}) {
        Refusable([&] { label.pointer(object); });
        Refusable([&] { label.dataOffset(object); });
        lenient.pointer(object);
        lenient.dataOffset(object);
    }
    if (const auto type = label.text("SAMPLE_TYPE"))
        PdsSampleType(*type, lenient.integer("SAMPLE_BITS").value_or(8));
    for (const char* path : {"IMAGE.LINES", "QUBE.CORE_ITEMS", "IMAGE.SCALING_FACTOR"}) {
        Refusable([&] { label.integers(path); });
        Refusable([&] { label.real(path); });
        lenient.list(path);
        lenient.unit(path);
    }
    Refusable([&] { label.integer(label.image("LINES")); });
    for (const PdsScope& scope : label.scopes())
        Expect(scope.parent < label.scopes().size(), "pds: a scope inside no scope");
}

RawData Raw(std::span<const std::uint8_t> data) {
    RawData raw;
    raw.assign(data.data(), data.size());
    return raw;
}

void Vicar(std::span<const std::uint8_t> data) {
    const RawData raw = Raw(data);
    const int lblsize = PeekVicarNumber(raw, "LBLSIZE=", 6000);
    const std::size_t window = static_cast<std::size_t>(std::max(lblsize, 0));
    for (const char* keyword : {"LBLSIZE=", "RECSIZE=", "NL=", "NS=", "NLB=", "NB=", "NBB="}) {
        const int peeked = PeekVicarNumber(raw, keyword, window);
        Expect(peeked >= -1, "vicar: a number below -1 from the recognisers' read");
        try {
            Expect(ScanVicarNumber(raw, keyword, window) == peeked,
                   "vicar: the decoders' and the recognisers' reads differ");
        } catch (const LabelValueError&) {
            Expect(peeked == -1, "vicar: a refused value the recognisers' read took");
        }
    }
    for (const char* keyword : {"FORMAT=", "INTFMT=", "TYPE=", "ORG="})
        Expect(ScanVicarWord(raw, keyword, window).size() <= kMaxVicarWord,
               "vicar: a word longer than its cap");
    VicarLittleEndian(raw, window);
    VicarLabelText(raw);
    const VicarLabel label = VicarLabel::Read(raw, 6000);
    for (const VicarItem& item : label.items())
        Expect(item.at < item.after && item.after <= raw.count(),
               "vicar: an item outside its label");
    if (const auto eol = label.eolLabel(raw))
        Expect(eol->offset() < raw.count(), "vicar: an EOL label behind the file");
}

void LabelScans(std::span<const std::uint8_t> data) {
    RawData raw = Raw(data);
    int samples = 800;
    int lines = 800;
    Refusable([&] { ScanLinesAndSamples(raw, samples, lines); });
    Refusable([&] { ScanSampleBits(raw); });
    const auto n = static_cast<std::ptrdiff_t>(std::min(data.size(), kLabelWindow));
    RecordLabelToText(raw, n);
    RawData nul = Raw(data);
    NulLabelToText(nul, n);
}

// Every product's recogniser ("Alles erkennen") over the same head, under a name each of
// its masks matches; the file's size is the input's. The answer must be one of the grades.
void Recognise(std::span<const std::uint8_t> data) {
    RawData head;
    head.assign(data.data(), std::min(data.size(), FileHead::kBytes));
    for (const Command& command : Commands()) {
        if (!command.recognise) continue;
        for (const std::string& mask : command.masks) {
            const std::filesystem::path path = NameFor(mask);
            const Specificity score = command.recognise(FileHead{path, data.size(), head});
            Expect(score >= kNotThis && score <= kNamesInstrument,
                   command.id + ": a recogniser's answer out of its grades");
        }
    }
}

// One raster reader over the first part, the second part as the data file "data.img"
// its label may name: every array it describes passes the gate or is refused there, and
// then reads without fault.
void Raster(const RasterReader& reader, std::span<const std::uint8_t> data) {
    const auto parts = SplitParts(data);
    MemoryFiles files;
    const std::filesystem::path input = "raster.lbl";
    files.files.push_back({input, parts[0]});
    if (parts.size() > 1) files.files.push_back({"data.img", parts[1]});
    const RawData raw = Raw(parts[0]);
    const std::string name = std::string("raster_") + reader.name;
    try {
        const auto label = reader.read({input, raw, raw.count(), files});
        if (!label) return;
        Expect(!label->arrays.empty(), name + ": a description without an array");
        for (const RasterArray& array : label->arrays) {
            CheckRaster(input, array);
            const auto given = files.given(array.file);
            Expect(given != nullptr, name + ": an array in a file it was not given");
            const RasterPlane plane =
                ReadBand(array, given->bytes.data(), given->bytes.size(), array.bands - 1);
            Expect(plane.values.size() == static_cast<std::size_t>(array.samples) *
                                              static_cast<std::size_t>(array.lines),
                   name + ": a plane of another size than its array");
        }
    } catch (const DecodeError&) {
    } catch (const IoError&) {
    } catch (const LabelValueError&) {
    } catch (const std::bad_alloc&) {
        throw Finding(name + ": out of memory");
    } catch (const std::exception& e) {
        throw Finding(name + ": neither DecodeError, IoError nor LabelValueError: " + e.what());
    }
}

void Write(std::uint8_t format, std::span<const std::uint8_t> data) {
    // The first line names the command whose decoder makes the bitmap; the rest is its input.
    const auto newline = std::find(data.begin(), data.end(), std::uint8_t{'\n'});
    if (newline == data.end()) return;
    const std::string id(data.begin(), newline);
    const Command* command = FindCommand(id);
    if (!command || !command->decode || command->decompress) return;
    Worker& worker = TheWorker();
    if (!Decode(*command, data.subspan(id.size() + 1), worker)) return;
    try {
        const auto bytes = worker.encoder.encode(worker.bitmap, format, command->gifReduction);
        Expect(!bytes.empty(), command->id + ": an empty picture file");
    } catch (const std::bad_alloc&) {
        throw Finding(command->id + ": out of memory while encoding");
    } catch (const std::runtime_error&) {
        // a picture the format cannot hold: the run reports it
    }
}

} // namespace

std::vector<std::span<const std::uint8_t>> SplitParts(std::span<const std::uint8_t> data) {
    std::vector<std::span<const std::uint8_t>> parts;
    const auto* sep = reinterpret_cast<const std::uint8_t*>(kPartSeparator.data());
    auto start = data.begin();
    while (true) {
        const auto found = std::search(start, data.end(), sep, sep + kPartSeparator.size());
        parts.emplace_back(start, found);
        if (found == data.end()) break;
        start = found + static_cast<std::ptrdiff_t>(kPartSeparator.size());
    }
    return parts;
}

std::vector<std::string> TargetNames() {
    std::vector<std::string> names = {"imq", "pds_label", "vicar_label", "label_scans",
                                      "recognise"};
    for (const Command* command : DrawingCommands()) names.push_back("decode_" + command->id);
    for (const RasterReader& reader : RasterReaders())
        names.push_back(std::string("raster_") + reader.name);
    for (const char* format : {"write_png", "write_jpg", "write_gif"}) names.push_back(format);
    return names;
}

void RunTarget(std::string_view target, std::span<const std::uint8_t> data) {
    if (target == "imq") return Imq(data);
    if (target == "pds_label") return Pds(data);
    if (target == "vicar_label") return Vicar(data);
    if (target == "label_scans") return LabelScans(data);
    if (target == "recognise") return Recognise(data);
    if (target == "write_png") return Write(kFormatPng, data);
    if (target == "write_jpg") return Write(kFormatJpg, data);
    if (target == "write_gif") return Write(kFormatGif, data);
    for (const RasterReader& reader : RasterReaders())
        if (target == std::string("raster_") + reader.name) return Raster(reader, data);
    if (target.starts_with("decode_")) {
        const Command* command = FindCommand(target.substr(7));
        if (command && command->decode) {
            Decode(*command, data, TheWorker());
            return;
        }
    }
    throw std::invalid_argument("no fuzz target " + std::string(target));
}

} // namespace halvorin::fuzz
