// ISIS cubes: ISIS3's PVL label (Object = IsisCube, its Core's StartByte, Tile or
// BandSequential storage, Pixels type, byte order, Base and Multiplier), attached or
// detached (^Core names the data file), with ISIS's special pixels kept out of every
// range; a legacy ISIS2 cube (^QUBE, no PDS_VERSION_ID) goes to isis2_cube.cpp.
#include "band_caps.h"
#include "errors.h"
#include "isis_label.h"
#include "isis_pixels.h"
#include "label_number.h"
#include "pds3_label.h"
#include "pds3_values.h"
#include "raster_readers.h"
#include "rawdata.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace halvorin {
namespace {

// A label is recognised by its first statements; reading more of a large file's head
// only costs time.
constexpr std::size_t kHeadLook = 4096;

std::string_view HeadText(const std::uint8_t* head, std::size_t count) {
    const auto* text = reinterpret_cast<const char*>(head);
    const std::size_t n = std::min(count, kHeadLook);
    return {text, static_cast<std::size_t>(std::find(text, text + n, '\0') - text)};
}

bool StartsNoCase(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && SameNoCase(text.substr(0, word.size()), word);
}

// "Object = IsisCube" as the label's first statement, any blanks and case.
bool OpensIsisCube(std::string_view text) {
    text = TrimPds(text);
    if (!StartsNoCase(text, "Object")) return false;
    text = TrimPds(text.substr(6));
    if (text.empty() || text.front() != '=') return false;
    text = TrimPds(text.substr(1));
    if (!StartsNoCase(text, "IsisCube")) return false;
    return text.size() == 8 || !std::isalnum(static_cast<unsigned char>(text[8]));
}

// An ISIS2 cube: a PVL label pointing at its QUBE, without the PDS_VERSION_ID that makes
// a PDS3 qube of the same shape.
bool IsIsis2(std::string_view text) {
    return text.find("^QUBE") != std::string_view::npos &&
           text.find("PDS_VERSION_ID") == std::string_view::npos;
}

Order ByteOrder(const RasterSource& source, const PdsLabel& label) {
    const std::string order = RequireText(source, label, "IsisCube.Core.Pixels.ByteOrder");
    if (SameNoCase(order, "Lsb")) return Order::Little;
    if (SameNoCase(order, "Msb")) return Order::Big;
    throw DecodeError(source.input, "the cube's ByteOrder \"" + ShownLabelValue(order) +
                                        "\" is neither Lsb nor Msb");
}

void ReadStorage(const RasterSource& source, const PdsLabel& label, RasterArray& array) {
    const std::string format = RequireText(source, label, "IsisCube.Core.Format");
    if (SameNoCase(format, "BandSequential")) {
        array.storage = Storage::BandSequential;
        return;
    }
    if (!SameNoCase(format, "Tile"))
        throw DecodeError(source.input, "the cube's storage Format \"" + ShownLabelValue(format) +
                                            "\" is neither Tile nor BandSequential");
    const auto tileSamples = RequireInteger(source, label, "IsisCube.Core.TileSamples");
    const auto tileLines = RequireInteger(source, label, "IsisCube.Core.TileLines");
    CheckTile(source.input, tileSamples, tileLines);
    array.storage = Storage::Tiled;
    array.tileSamples = static_cast<int>(tileSamples);
    array.tileLines = static_cast<int>(tileLines);
}

void ReadPixels(const RasterSource& source, const PdsLabel& label, RasterArray& array) {
    const std::string type = RequireText(source, label, "IsisCube.Core.Pixels.Type");
    const auto pixels = IsisPixelType(type);
    if (!pixels)
        throw DecodeError(source.input, "the cube's pixel Type \"" + ShownLabelValue(type) +
                                            "\" is not one ISIS writes");
    array.element = pixels->element;
    array.specials = pixels->specials;
    array.specialsBelow = pixels->specialsBelow;
    array.order = ByteOrder(source, label);
    array.base = label.real("IsisCube.Core.Pixels.Base").value_or(0.0);
    array.scale = label.real("IsisCube.Core.Pixels.Multiplier").value_or(1.0);
}

RasterLabel ReadIsis3Cube(const RasterSource& source, const PdsLabel& label) {
    if (!label.object("IsisCube.Core"))
        throw DecodeError(source.input, "the ISIS cube's label has no Core object: no image");
    const auto samples = RequireInteger(source, label, "IsisCube.Core.Dimensions.Samples");
    const auto lines = RequireInteger(source, label, "IsisCube.Core.Dimensions.Lines");
    const auto bands = RequireInteger(source, label, "IsisCube.Core.Dimensions.Bands");
    CheckCube(source.input, samples, lines, bands);
    const auto startByte = RequireInteger(source, label, "IsisCube.Core.StartByte");
    if (startByte < 1)
        throw DecodeError(source.input, "the cube's StartByte " + std::to_string(startByte) +
                                            " lies before its file (it counts from 1)");

    RasterLabel out;
    out.format = "ISIS";
    RasterArray& array = out.arrays.emplace_back();
    array.name = "Core";
    array.samples = static_cast<int>(samples);
    array.lines = static_cast<int>(lines);
    array.bands = static_cast<int>(bands);
    ReadStorage(source, label, array);
    ReadPixels(source, label, array);
    PlaceCube(source, label, "Core", static_cast<std::uint64_t>(startByte - 1), out);
    CheckPlacement(source.input, array);
    return out;
}

} // namespace

bool LooksLikeIsis(const std::uint8_t* head, std::size_t count) {
    if (head == nullptr) return false;
    const std::string_view text = HeadText(head, count);
    return OpensIsisCube(text) || IsIsis2(text);
}

std::optional<RasterLabel> ReadIsisRaster(const RasterSource& source) {
    const std::size_t count = std::min(source.size, source.bytes.count());
    const std::uint8_t* data = source.bytes.data();
    if (!LooksLikeIsis(data, count)) return std::nullopt;
    const PdsLabel label = PdsLabel::Parse(data, count);
    if (OpensIsisCube(HeadText(data, count))) return ReadIsis3Cube(source, label);
    return ReadIsis2Cube(source, label);
}

} // namespace halvorin
