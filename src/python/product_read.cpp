#include "product_read.h"

#include "array_memory.h"
#include "compressed_read.h"
#include "decode_file.h"
#include "errors.h"
#include "listed_file.h"
#include "memory_files.h"
#include "names.h"
#include "pds3_statements.h"
#include "rawdata.h"
#include "read_only_disk.h"
#include "recognise.h"
#include "vicar_items.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace halvorin::python {
namespace fs = std::filesystem;

namespace {

// Labels stand at the start of a file and never run longer than this.
constexpr std::size_t kLabelBytes = std::size_t{1} << 20;

const Command& NamedCommand(const std::string& product) {
    const Command* command = FindCommand(product);
    if (!command || (!command->decode && !command->decompress) || command->choose)
        throw std::invalid_argument("no product \"" + product + "\" (see halvorin.products())");
    return *command;
}

// A product named by the caller must take the file, as a run of its command demands.
void CheckRecognised(const Command& command, const fs::path& input, FileAccess& files,
                     RawData& head) {
    if (command.recognise && RecogniseAs(command, input, head, files) == kNotThis)
        throw DecodeError(input, "not a file of " + command.id);
}

const Command& RecognisedCommand(const fs::path& input, FileAccess& files, RawData& head) {
    const Recognised found = RecogniseFile(Commands(), input, head, files);
    if (!found.product)
        throw DecodeError(input, "not a file of any product halvorin reads (name or label)");
    return *found.product;
}

// The product's values as the picture shows them, for a decoder that draws in its own
// way: a grey picture is one band, a colour one three.
void StorePicture(const Bitmap& picture, StoredImage& stored) {
    const int bands = picture.bytesPerPixel();
    stored.kind = StoredImage::Kind::U8;
    stored.bands = bands;
    stored.lines = picture.height();
    stored.samples = picture.width();
    const std::size_t plane = static_cast<std::size_t>(stored.lines) * stored.samples;
    std::uint8_t* values = stored.sized(plane * static_cast<std::size_t>(bands));
    const std::uint8_t* pixels = picture.pixels().data();
    for (std::size_t i = 0; i < plane; ++i)
        for (int b = 0; b < bands; ++b)
            values[static_cast<std::size_t>(b) * plane + i] = pixels[i * bands + b];
}

// How much of the head is label: all a label dict reads (label_dict.h). A VICAR label
// runs to its LBLSIZE, a PDS3 or ISIS label through its END line. Nothing where the label
// may run on past the head (and for an XML label, the file itself).
std::optional<std::size_t> LabelExtent(std::span<const std::uint8_t> head) {
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    if (text.starts_with("LBLSIZE=")) {
        const auto size = VicarItemReader(head.data(), head.size(), head.size()).labelEnd();
        if (size && *size <= head.size()) return *size;
        return std::nullopt;
    }
    // An XML label is the file itself; a FITS header is read by cfitsio (fits_headers.h).
    if (text.starts_with("<") || IsFitsHead(head.data(), head.size())) return std::nullopt;
    const PdsStatements label = ReadPdsStatements(head.data(), head.size(), kLabelBytes);
    if (label.hasEnd && label.length <= head.size()) return label.length;
    return std::nullopt;
}

// The label bytes at the file's start, looked for in a small head first: most labels end
// well within it, and a second read of a whole frame (and a fresh megabyte to copy it
// into) costs more than the decoding. A kept file's heads are its own first bytes.
std::vector<std::uint8_t> LabelHead(ListedFile& files, const fs::path& input, RawData& head) {
    constexpr std::size_t kFirstHead = std::size_t{64} << 10;
    for (const std::size_t bytes : {kFirstHead, kLabelBytes}) {
        std::span<const std::uint8_t> start = files.keptBytes();
        if (files.kept()) {
            start = start.first(std::min(bytes, start.size()));
        } else {
            files.readHead(head, input, bytes);
            start = {head.data(), head.count()};
        }
        const auto extent = LabelExtent(start);
        if (extent || start.size() < bytes || bytes == kLabelBytes ||
            IsFitsHead(start.data(), start.size()))
            return {start.begin(),
                    start.begin() + static_cast<std::ptrdiff_t>(extent.value_or(start.size()))};
    }
    return {};
}

// A thread's buffers, kept from file to file as a run's worker keeps its own: a buffer
// the size of a frame, made afresh for every file, costs more than the decoding.
struct Buffers {
    RawData raw;
    RawData head; // the start of the listed file, for its recognition
    CompanionBuffers companions;
    Bitmap bitmap;
};

Buffers& ThreadBuffers() {
    thread_local Buffers buffers;
    return buffers;
}

void Draw(const Command& command, const fs::path& input, FileAccess& files, const PictureWish& wish,
          ProductImage& out) {
    Buffers& buffers = ThreadBuffers();
    BrightnessRange range;
    DecodeContext context{buffers.raw, buffers.bitmap, range, wish.stretch.has_value(),
                          ReplaceExtension(input, "")};
    context.companions = &buffers.companions;
    context.files = &files;
    context.stretchMode = wish.stretch.value_or(StretchMode::MinMax);
    context.stored = &out.stored;
    // The picture only where wished for: a decoder drawing through the shared row copy
    // (or the generic readers) then stores the values and draws nothing.
    context.valuesOnly = !wish.picture;
    const DecodeResult result = DecodeFile(command, input, context);
    out.complete = result.complete;
    out.fill = context.fill;
    if (out.stored.empty()) {
        StorePicture(buffers.bitmap, out.stored);
        out.storedFromPicture = true;
    }
    if (wish.picture) out.picture = buffers.bitmap;
}

// The two passes of the CLI in memory: the image decompressed as the first pass would
// write it, then drawn by the second pass from that and the label text.
void DrawCompressed(const Command& firstPass, const fs::path& input, FileAccess& files,
                    const PictureWish& wish, ProductImage& out) {
    const Decompressed image = DecompressInMemory(firstPass, input, files);
    MemoryFiles memory;
    const fs::path pixels = ReplaceExtension(input, ".xxx");
    memory.files = {
        {pixels, image.pixels},
        {ReplaceExtension(input, ".lbl"),
         {reinterpret_cast<const std::uint8_t*>(image.label.data()), image.label.size()}}};
    Draw(NamedCommand(firstPass.secondPass), pixels, memory, wish, out);
    out.complete = out.complete && image.incomplete.empty();
    out.head.assign(image.label.begin(), image.label.end());
}

// Where the source's files are read: the disk (never written), or its bytes.
struct SourceFiles {
    ReadOnlyDisk disk;
    MemoryFiles memory;

    explicit SourceFiles(const ReadSource& source) {
        for (const MemoryFile& file : source.memory)
            memory.files.push_back({file.name, file.bytes});
    }
    FileAccess& of(const ReadSource& source) {
        return source.inMemory() ? static_cast<FileAccess&>(memory) : disk;
    }
};

// The product the caller named or the file's own, with the listed file kept whole where
// the command decodes it: its recognition, its label and its decode then read it once.
const Command& ProductOf(const std::string& product, const fs::path& input, ListedFile& files,
                         RawData& head) {
    if (product.empty() || product == "auto") {
        const Command& command = RecognisedCommand(input, files, head);
        if (!command.decompress) files.keep(command.maxInputSize);
        return command;
    }
    const Command& command = NamedCommand(product);
    if (!command.decompress) files.keep(command.maxInputSize);
    CheckRecognised(command, input, files, head);
    return command;
}

// The label head is taken before the decode, which may rewrite the bytes it holds (a
// record label turned into text); a label it cannot measure is reported only where the
// decode itself succeeds, as when the head was read after it.
void DrawWithLabel(const Command& command, const ReadSource& source, ListedFile& files,
                   const PictureWish& wish, ProductImage& out) {
    const fs::path& input = source.name();
    std::exception_ptr labelError;
    try {
        out.head = LabelHead(files, input, ThreadBuffers().head);
    } catch (...) {
        labelError = std::current_exception();
    }
    out.stored.spare = FreedArrays().takeAll();
    Draw(command, input, files, wish, out);
    for (StoredBytes& spare : out.stored.spare) FreedArrays().give(std::move(spare));
    out.stored.spare.clear();
    if (labelError) std::rethrow_exception(labelError);
    if (IsFitsHead(out.head.data(), out.head.size())) {
        out.head.clear();
        out.fits = source.inMemory() ? ReadFitsHeaders(input, source.memory.front().bytes.data(),
                                                       source.memory.front().bytes.size())
                                     : ReadFitsHeaders(input, nullptr, 0);
    }
}

ProductImage Read(const ReadSource& source, const std::string& product, const PictureWish& wish) {
    SourceFiles sourceFiles(source);
    const fs::path& input = source.name();
    Buffers& buffers = ThreadBuffers();
    ListedFile files(sourceFiles.of(source), input, buffers.raw);
    const Command& command = ProductOf(product, input, files, buffers.head);
    ProductImage out;
    out.product = command.id;
    if (command.decompress)
        DrawCompressed(command, input, files, wish, out);
    else
        DrawWithLabel(command, source, files, wish, out);
    return out;
}

} // namespace

// A label value the keyword cannot take names the keyword but not the file: the caller
// wants both.
ProductImage ReadProduct(const ReadSource& source, const std::string& product,
                         const PictureWish& wish) {
    try {
        return Read(source, product, wish);
    } catch (const LabelValueError& e) {
        throw DecodeError(source.name(), e.what());
    }
}

ProductImage DecompressProduct(const ReadSource& source) {
    SourceFiles sourceFiles(source);
    FileAccess& files = sourceFiles.of(source);
    const fs::path& input = source.name();
    RawData head;
    const Command& command = RecognisedCommand(input, files, head);
    if (!command.decompress)
        throw DecodeError(input, "not a compressed image (it reads as " + command.id + ")");
    try {
        Decompressed image = DecompressInMemory(command, input, files);
        ProductImage out;
        out.product = command.id;
        out.complete = image.incomplete.empty();
        out.stored.kind = StoredImage::Kind::U8;
        out.stored.bands = 1;
        out.stored.lines = image.lines;
        out.stored.samples = image.samples;
        out.stored.bytes.assign(image.pixels.begin(), image.pixels.end());
        out.head.assign(image.label.begin(), image.label.end());
        return out;
    } catch (const LabelValueError& e) {
        throw DecodeError(input, e.what());
    }
}

} // namespace halvorin::python
