#include "product_read.h"

#include "compressed_read.h"
#include "decode_file.h"
#include "errors.h"
#include "memory_files.h"
#include "names.h"
#include "pds3_statements.h"
#include "rawdata.h"
#include "read_only_disk.h"
#include "recognise.h"
#include "vicar_items.h"

#include <algorithm>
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
const Command& CheckedCommand(const std::string& product, const fs::path& input,
                              FileAccess& files) {
    const Command& command = NamedCommand(product);
    RawData head;
    if (command.recognise && RecogniseAs(command, input, head, files) == kNotThis)
        throw DecodeError(input, "not a file of " + command.id);
    return command;
}

const Command& RecognisedCommand(const fs::path& input, FileAccess& files) {
    RawData head;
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
    stored.bytes.assign(plane * static_cast<std::size_t>(bands), 0);
    const std::uint8_t* pixels = picture.pixels().data();
    for (std::size_t i = 0; i < plane; ++i)
        for (int b = 0; b < bands; ++b)
            stored.bytes[static_cast<std::size_t>(b) * plane + i] = pixels[i * bands + b];
}

// How much of the head is label: all a label dict reads (label_dict.h). A VICAR label
// runs to its LBLSIZE, a PDS3 or ISIS label through its END line. Nothing where the label
// may run on past the head (and for an XML label, the file itself).
std::optional<std::size_t> LabelExtent(const RawData& head) {
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.count());
    if (text.starts_with("LBLSIZE=")) {
        const auto size = VicarLabel::Read(head, head.count()).size();
        if (size && *size <= head.count()) return *size;
        return std::nullopt;
    }
    // An XML label is the file itself; a FITS header is read by cfitsio (fits_headers.h).
    if (text.starts_with("<") || IsFitsHead(head.data(), head.count())) return std::nullopt;
    const PdsStatements label = ReadPdsStatements(head.data(), head.count(), kLabelBytes);
    if (label.hasEnd && label.length <= head.count()) return label.length;
    return std::nullopt;
}

// The label bytes at the file's start, read in a small head first: most labels end well
// within it, and a second read of a whole frame (and a fresh megabyte to copy it into)
// costs more than the decoding.
std::vector<std::uint8_t> LabelHead(FileAccess& files, const fs::path& input, RawData& head) {
    constexpr std::size_t kFirstHead = std::size_t{64} << 10;
    for (const std::size_t bytes : {kFirstHead, kLabelBytes}) {
        files.readHead(head, input, bytes);
        const auto extent = LabelExtent(head);
        if (extent || head.count() < bytes || bytes == kLabelBytes ||
            IsFitsHead(head.data(), head.count()))
            return {head.data(), head.data() + extent.value_or(head.count())};
    }
    return {};
}

// A thread's buffers, kept from file to file as a run's worker keeps its own: a buffer
// the size of a frame, made afresh for every file, costs more than the decoding.
struct Buffers {
    RawData raw;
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

ProductImage Read(const ReadSource& source, const std::string& product, const PictureWish& wish) {
    SourceFiles sourceFiles(source);
    FileAccess& files = sourceFiles.of(source);
    const fs::path& input = source.name();

    const Command& command = product.empty() || product == "auto"
                                 ? RecognisedCommand(input, files)
                                 : CheckedCommand(product, input, files);
    ProductImage out;
    out.product = command.id;
    if (command.decompress) {
        DrawCompressed(command, input, files, wish, out);
    } else {
        Draw(command, input, files, wish, out);
        RawData& head = ThreadBuffers().raw;
        out.head = LabelHead(files, input, head);
        if (IsFitsHead(out.head.data(), out.head.size())) {
            out.head.clear();
            out.fits = source.inMemory()
                           ? ReadFitsHeaders(input, source.memory.front().bytes.data(),
                                             source.memory.front().bytes.size())
                           : ReadFitsHeaders(input, nullptr, 0);
        }
    }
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
    const Command& command = RecognisedCommand(input, files);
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
        out.stored.bytes = std::move(image.pixels);
        out.head.assign(image.label.begin(), image.label.end());
        return out;
    } catch (const LabelValueError& e) {
        throw DecodeError(input, e.what());
    }
}

} // namespace halvorin::python
