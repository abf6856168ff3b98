// Other missions' rasters: any file with a PDS3, PDS4, VICAR, ISIS or FITS label that
// describes an image. The readers describe the file's image arrays (raster_readers.h);
// this draws the first one and proves which bytes its picture holds.
#include "bitmap.h"
#include "companions.h"
#include "decoders.h"
#include "errors.h"
#include "file_proof.h"
#include "geometry.h"
#include "input_file.h"
#include "label_side_file.h"
#include "pds3_label.h"
#include "raster_draw.h"
#include "raster_readers.h"
#include "raster_store.h"
#include "rawdata.h"
#include "side_files.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace halvorin {
namespace {

namespace fs = std::filesystem;

// Cubes and FITS files run larger than the mission frames.
constexpr std::size_t kMaxGenericFile = std::size_t{1} << 30;

// The bytes an array's values are in: the input's, or its data file's.
const RawData& DataOf(DecodeContext& context, const fs::path& input, const RasterArray& array,
                      RawData& spare) {
    if (array.file == input) return context.raw;
    if (context.companions) return ReadCompanion(context, 0, array.file, kMaxGenericFile);
    context.io().read(spare, array.file, kMaxGenericFile);
    return spare;
}

// Label, image and nothing else: a file whose label describes other objects besides, or
// bytes no picture shows, is kept.
FileProof ProveFile(const fs::path& path, const RawData& raw, const RasterLabel& label,
                    const RasterArray* array, std::uint64_t labelEnd) {
    if (label.arrays.size() > 1)
        return Unaccounted(path, raw,
                           "it holds " + std::to_string(label.arrays.size()) +
                               " image arrays and only the first is drawn");
    ByteAccount account;
    account.labelEnd = labelEnd;
    account.imageStart = array ? array->offset : labelEnd;
    account.imageBytes = array ? static_cast<std::uint64_t>(array->totalBytes()) : 0;
    const std::uint64_t end = account.imageStart + account.imageBytes;
    account.trailingBytes = end <= raw.count() ? PaddingBytes(raw, end) : 0;
    FileProof proof = Accounted(path, raw, account);
    if (!account.balances(raw.count()))
        return Unaccounted(path, raw, "bytes of it lie outside its label and image");
    return proof;
}

std::vector<FileProof> Proofs(const fs::path& input, const RawData& inputBytes,
                              const RawData& dataBytes, const RasterLabel& label) {
    const RasterArray& array = label.arrays.front();
    if (array.file == input) return {ProveFile(input, inputBytes, label, &array, label.labelBytes)};
    return {ProveFile(input, inputBytes, label, nullptr, inputBytes.count()),
            ProveFile(array.file, dataBytes, label, &array, 0)};
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Whether a detached label points at the file `name` (lower case): a PDS3 pointer's file,
// a PDS4 file_name. A label copy that only mentions the name (FILE_NAME, PRODUCT_ID) does
// not: the mission products write those beside their own files.
bool NamesDataFile(const RawData& head, std::string_view labelExt, const std::string& name) {
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.count());
    const std::string lower = Lower(std::string(text));
    if (labelExt == ".xml")
        return lower.find("<file_name>" + name + "</file_name>") != std::string::npos;
    // A pointer's file name stands in the label's text as it is, unless it runs over a
    // line within its quotes (read as a space): a label that nowhere holds a name without
    // one, in any case, names it in no pointer and need not be parsed. The label copies
    // a run writes beside each file are such labels, and a parse costs as much as a
    // small image's picture.
    if (name.find(' ') == std::string::npos && lower.find(name) == std::string::npos) return false;
    const PdsLabel label = PdsLabel::Parse(text, BadValues::Nothing);
    return std::any_of(label.statements().begin(), label.statements().end(),
                       [&](const PdsStatement& s) {
                           if (s.keyword.empty() || s.keyword.front() != '^') return false;
                           const auto pointer = ParsePdsPointer(s.value);
                           return pointer && Lower(pointer->file) == name;
                       });
}

// A data file whose detached label (same name, .lbl or .xml, in any case) names it: the
// label is the file the run converts, and this one goes with it.
bool OwnedByLabel(const fs::path& input, FileAccess& files) {
    const std::string ext = Lower(input.extension().string());
    if (ext == ".lbl" || ext == ".xml") return false;
    const std::string name = Lower(input.filename().string());
    for (const char* labelExt : {".lbl", ".xml"}) {
        const auto label = FindCompanion(files, input, labelExt);
        if (!label) continue;
        RawData head;
        try {
            files.readHead(head, *label, FileHead::kBytes);
        } catch (const IoError&) {
            continue;
        }
        if (NamesDataFile(head, labelExt, name)) return true;
    }
    return false;
}

} // namespace

namespace {

struct Drawn {
    int rows = 0;
    bool complete = false;
};

DecodeError NothingHeld(const fs::path& input, const RasterArray& array) {
    return DecodeError(input, "no line of its image " +
                                  (array.name.empty() ? "" : array.name + " ") + "is in " +
                                  array.file.filename().string());
}

// One array's picture into the context's bitmap, from the data at hand.
Drawn DrawArray(const fs::path& input, const RasterArray& array, const RawData& data,
                const std::vector<int>& bands, DecodeContext& context) {
    CheckRaster(input, array);
    if (DrawsByCode(array, bands)) {
        const std::vector<BandHeld> held =
            DrawCodes(array, data.data(), data.count(), bands, context);
        if (held.front().rowsBegun == 0) throw NothingHeld(input, array);
        return {held.front().rowsBegun,
                std::all_of(held.begin(), held.end(), [](BandHeld h) { return h.complete; })};
    }
    std::vector<RasterPlane> planes;
    for (const int band : bands) planes.push_back(ReadBand(array, data.data(), data.count(), band));
    if (planes.front().rowsBegun == 0) throw NothingHeld(input, array);
    std::vector<const RasterPlane*> drawn;
    for (const RasterPlane& p : planes) drawn.push_back(&p);
    DrawPlanes(array, drawn, context);
    return {planes.front().rowsBegun, std::all_of(planes.begin(), planes.end(),
                                                  [](const RasterPlane& p) { return p.complete; })};
}

// The first array's stored values without a picture (DecodeContext::valuesOnly): what
// its picture's bands held, and the same refusal of an image of which nothing is there.
DecodeResult StoreOnly(const fs::path& input, const RasterLabel& label, const RawData& data,
                       const std::vector<int>& bands, DecodeContext& context) {
    const RasterArray& array = label.arrays.front();
    const std::vector<BandHeld> held =
        StoreArray(array, data.data(), data.count(), *context.stored);
    DecodeResult result;
    result.rows = held[static_cast<std::size_t>(bands.front())].rowsBegun;
    if (result.rows == 0) throw NothingHeld(input, array);
    result.complete = std::all_of(bands.begin(), bands.end(), [&](int b) {
        return held[static_cast<std::size_t>(b)].complete;
    });
    result.files = Proofs(input, context.raw, data, label);
    return result;
}

// A further array's suffix: its name where it has a usable one, else its number.
std::string Suffix(const RasterArray& array, std::size_t index) {
    std::string suffix;
    for (const char c : array.name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') suffix += c;
    return suffix.empty() || suffix.size() > 40 ? std::to_string(index + 1) : suffix;
}

// The file's other arrays, each into a bitmap of its own. The bands the user asked for
// where the array has them, else its own choice.
std::vector<FurtherPicture> DrawFurther(const fs::path& input, const RasterLabel& label,
                                        DecodeContext& context) {
    std::vector<FurtherPicture> further;
    std::vector<std::string> used;
    for (std::size_t i = 1; i < label.arrays.size(); ++i) {
        const RasterArray& array = label.arrays[i];
        auto bitmap = std::make_shared<Bitmap>();
        DecodeContext own{context.raw, *bitmap, context.range, context.stretch, context.outputBase};
        own.files = context.files;
        own.cancel = context.cancel;
        own.stretchMode = context.stretchMode;
        own.keepWords = context.keepWords;
        RawData spare;
        const RawData& data = array.file == input ? context.raw : spare;
        if (array.file != input) context.io().read(spare, array.file, kMaxGenericFile);
        const bool fits = std::all_of(context.bands.begin(), context.bands.end(),
                                      [&](int b) { return b < array.bands; });
        const auto bands = ChooseBands(input, array, fits ? context.bands : std::vector<int>{});
        const Drawn drawn = DrawArray(input, array, data, bands, own);
        std::string suffix = Suffix(array, i);
        if (std::find(used.begin(), used.end(), suffix) != used.end())
            suffix = std::to_string(i + 1);
        used.push_back(suffix);
        further.push_back({suffix, std::move(bitmap), drawn.complete});
    }
    return further;
}

} // namespace

DecodeResult DecodeGeneric(const fs::path& input, DecodeContext& context) {
    const std::size_t size = ReadInputFile(context, input);
    const RasterLabel label = DescribeRaster({input, context.raw, size, context.io()});
    const RasterArray& array = label.arrays.front();
    RawData spare;
    CheckRaster(input, array);
    const RawData& data = DataOf(context, input, array, spare);
    const auto bands = ChooseBands(input, array, context.bands);
    if (context.stored && context.valuesOnly) return StoreOnly(input, label, data, bands, context);
    const Drawn drawn = DrawArray(input, array, data, bands, context);
    DecodeResult result;
    result.rows = drawn.rows;
    result.complete = drawn.complete;
    // A FITS header is no text label: no copy of it (its name would be the .lbl a PDS3
    // label of the same file may hold).
    if (label.labelBytes > 0 && array.file == input && label.format != "FITS")
        WriteSideFile(context, LabelPath(input), LabelBytes(context.raw, label.labelBytes));
    result.files = Proofs(input, context.raw, data, label);
    if (context.stored) StoreArray(array, data.data(), data.count(), *context.stored);
    result.further = DrawFurther(input, label, context);
    return result;
}

// The label must describe an image, as the decode will read it: a label copy, a table or a
// label whose data file is not there is no file of this command.
Specificity RecogniseGeneric(const FileHead& head) {
    const std::uint8_t* p = head.bytes.data();
    const std::size_t n = std::min<std::uint64_t>(head.size, FileHead::kBytes);
    const auto& readers = RasterReaders();
    const bool looks = std::any_of(readers.begin(), readers.end(),
                                   [&](const RasterReader& r) { return r.looks(p, n); });
    if (!looks) return kNotThis;
    try {
        DescribeRaster({head.path, head.bytes, static_cast<std::size_t>(n), head.io()});
    } catch (const NotAnImage&) {
        return kNotThis;
    } catch (...) {
        // Damaged, or more than the head holds: the decode reads it whole and says why.
    }
    // The label form is all it sees: a mission product that names the file, or reads the
    // same form earlier in the table, takes it first.
    return kLabelForm;
}

Command GenericCommand() {
    Command c;
    c.id = "generic";
    c.caption = "A&ndere Missionen (PDS3, PDS4, VICAR, ISIS, FITS)";
    c.target = Target::Any;
    c.masks = {"*.img", "*.lbl",  "*.xml", "*.cub", "*.qub", "*.vic",
               "*.fit", "*.fits", "*.fts", "*.dat", "*.so"};
    c.decode = DecodeGeneric;
    c.maxInputSize = kMaxGenericFile;
    c.deletesFilesRead = true;
    c.recognise = RecogniseGeneric;
    c.ownsCompanion = OwnedByLabel;
    c.passesOverStrangers = true;
    return c;
}

} // namespace halvorin
