// PDS3 labels, attached or detached: every IMAGE and QUBE object (also named
// RDN_IMAGE, SPECTRAL_QUBE and the like) that a pointer places in a file.
#include "data_file.h"
#include "errors.h"
#include "file_access.h"
#include "pds3_element.h"
#include "pds3_label.h"
#include "raster_readers.h"
#include "rawdata.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <string>

namespace halvorin {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string_view s) {
    std::string u(s);
    std::transform(u.begin(), u.end(), u.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return u;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    // The length test comes first because the subtraction would wrap around for a name shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

enum class Kind { None, Image, Qube };

// Groups never count, whatever their name. The underscore is part of the tail, so RDN_IMAGE is an
// image while SUBIMAGE is nothing.
Kind KindOf(const PdsScope& scope) {
    if (scope.group) return Kind::None;
    const std::string name = Upper(scope.name);
    if (name == "IMAGE" || EndsWith(name, "_IMAGE")) return Kind::Image;
    if (name == "QUBE" || EndsWith(name, "_QUBE")) return Kind::Qube;
    return Kind::None;
}

// The keywords of one object, read with the label's rules.
class Object {
  public:
    // Keeps a reference to the label, so an Object must not outlive it; scope is an index into
    // label.scopes().
    Object(const PdsLabel& label, std::size_t scope) : label_(label), scope_(scope) {}
    const PdsStatement* find(std::string_view k) const { return label_.findIn(scope_, k); }
    std::optional<std::int64_t> integer(std::string_view k) const {
        return label_.integer(find(k));
    }
    std::optional<std::string> text(std::string_view k) const { return label_.text(find(k)); }
    double real(std::string_view k, double otherwise) const {
        return label_.real(find(k)).value_or(otherwise);
    }
    // Presence is checked in this scope first, then the list is read by its path, such as
    // QUBE.CORE_ITEMS. A missing keyword gives an empty list, which callers tell apart by its
    // size.
    std::vector<std::int64_t> integers(std::string_view k) const {
        const PdsStatement* s = find(k);
        if (!s) return {};
        return label_.integers(label_.scopes()[scope_].name + "." + std::string(k))
            .value_or(std::vector<std::int64_t>{});
    }
    std::vector<std::string> list(std::string_view k) const {
        if (!find(k)) return {};
        return label_.list(label_.scopes()[scope_].name + "." + std::string(k))
            .value_or(std::vector<std::string>{});
    }
    // A special value as written: a radix form is a float's bit pattern for float
    // elements; a value that is no number (N/A) declares nothing.
    std::optional<double> special(std::string_view k, Element e) const {
        const PdsStatement* s = find(k);
        if (!s) return std::nullopt;
        try {
            // A # marks the radix form. For an F32 element 16#FF7FFFFB# is taken as the bits of a
            // float, a value near -3.4e38, while for a U8 element 16#FF# is the number 255.
            if (s->value.find('#') != std::string::npos) {
                const auto bits = label_.integer(s);
                if (!bits) return std::nullopt;
                if (e == Element::F32)
                    return std::bit_cast<float>(static_cast<std::uint32_t>(*bits));
                return static_cast<double>(*bits);
            }
            return label_.real(s);
        } catch (const LabelValueError&) {
            // Covers both reads above, so an unreadable special value costs only that value and
            // not the whole image.
            return std::nullopt;
        }
    }

  private:
    const PdsLabel& label_;
    std::size_t scope_;
};

// Bare keywords, to which AddSpecials puts a prefix: NULL for an image is looked up as CORE_NULL
// for a qube.
constexpr std::string_view kSpecials[] = {"MISSING_CONSTANT",
                                          "MISSING",
                                          "NULL",
                                          "INVALID_CONSTANT",
                                          "INVALID",
                                          "SATURATED_CONSTANT",
                                          "SATURATED",
                                          "LOW_REPR_SATURATION",
                                          "LOW_INSTR_SATURATION",
                                          "HIGH_REPR_SATURATION",
                                          "HIGH_INSTR_SATURATION"};

// The element must be set before this call, since it decides how radix values are read. Values are
// appended in the order of kSpecials, and equal ones are kept.
void AddSpecials(const Object& object, RasterArray& a, std::string_view prefix) {
    for (const std::string_view k : kSpecials)
        if (auto v = object.special(std::string(prefix) + std::string(k), a.element))
            a.specials.push_back(*v);
}

// The point where an unsupported type and width becomes an error for the whole file; past it the
// element is known to exist.
StoredKind KindOrThrow(const fs::path& input, const std::string& type, std::int64_t bits) {
    const auto kind = Pds3Element(type, bits);
    if (!kind)
        throw DecodeError(input, "samples of type " + type + " with " + std::to_string(bits) +
                                     " bits cannot be drawn");
    return *kind;
}

int Size(const fs::path& input, std::optional<std::int64_t> v, std::string_view keyword) {
    // A missing value fails like one out of range. The upper limit also makes the cast to int
    // lossless.
    if (!v || *v <= 0 || *v > 1'000'000)
        throw DecodeError(input, "its label gives no usable " + std::string(keyword));
    return static_cast<int>(*v);
}

void DescribeImage(const fs::path& input, const Object& o, RasterArray& a) {
    a.lines = Size(input, o.integer("LINES"), "LINES");
    a.samples = Size(input, o.integer("LINE_SAMPLES"), "LINE_SAMPLES");
    // Only an absent BANDS means one band; a BANDS of 0 still fails in Size.
    a.bands = Size(input, o.integer("BANDS").value_or(1), "BANDS");
    const auto type = o.text("SAMPLE_TYPE");
    // An image that gives neither type nor width is read as unsigned 8-bit samples.
    const auto kind =
        KindOrThrow(input, type.value_or("UNSIGNED_INTEGER"), o.integer("SAMPLE_BITS").value_or(8));
    a.element = kind.element;
    a.order = kind.order;
    const std::string storage = Upper(o.text("BAND_STORAGE_TYPE").value_or("BAND_SEQUENTIAL"));
    // A word other than the two interleaved ones, not just a missing keyword, is taken as
    // band-sequential.
    a.storage = storage == "LINE_INTERLEAVED"     ? Storage::LineInterleaved
                : storage == "SAMPLE_INTERLEAVED" ? Storage::SampleInterleaved
                                                  : Storage::BandSequential;
    a.linePrefix = o.integer("LINE_PREFIX_BYTES").value_or(0);
    a.lineSuffix = o.integer("LINE_SUFFIX_BYTES").value_or(0);
    a.scale = o.real("SCALING_FACTOR", 1);
    a.base = o.real("OFFSET", 0);
    // Has to follow the assignment of a.element, which the special values are read against.
    AddSpecials(o, a, "");
}

// A qube's axes in storage order (first varies fastest) with its suffix planes.
void DescribeQube(const fs::path& input, const Object& o, RasterArray& a) {
    std::vector<std::string> axes = o.list("AXIS_NAME");
    for (std::string& axis : axes) axis = Upper(axis);
    const std::vector<std::int64_t> core = o.integers("CORE_ITEMS");
    if (axes.size() != 3 || core.size() != 3)
        throw DecodeError(input, "its qube does not give three AXIS_NAME and CORE_ITEMS");
    std::vector<std::int64_t> suffix = o.integers("SUFFIX_ITEMS");
    // Pads a short or missing list with zeros, so the three indexings below stay in range.
    suffix.resize(3, 0);
    const auto at = [&](std::string_view name) -> std::size_t {
        const auto it = std::find(axes.begin(), axes.end(), name);
        if (it == axes.end())
            throw DecodeError(input, "its qube has no " + std::string(name) + " axis");
        return static_cast<std::size_t>(it - axes.begin());
    };
    // Three different names found among exactly three axes, so s, l and b are a permutation of 0,
    // 1 and 2; the order tests below rely on that and check only two of them.
    const std::size_t s = at("SAMPLE"), l = at("LINE"), b = at("BAND");
    a.samples = Size(input, core[s], "CORE_ITEMS");
    a.lines = Size(input, core[l], "CORE_ITEMS");
    a.bands = Size(input, core[b], "CORE_ITEMS");
    const std::int64_t bytes = o.integer("CORE_ITEM_BYTES").value_or(0);
    // A missing CORE_ITEM_BYTES counts as 0 bits, which no element has, so it fails here with the
    // type in the message.
    const auto kind = KindOrThrow(input, o.text("CORE_ITEM_TYPE").value_or(""), bytes * 8);
    a.element = kind.element;
    a.order = kind.order;
    a.scale = o.real("CORE_MULTIPLIER", 1);
    a.base = o.real("CORE_BASE", 0);
    AddSpecials(o, a, "CORE_");
    const std::int64_t suffixBytes = o.integer("SUFFIX_BYTES").value_or(4);
    if (s == 0 && l == 1) {
        a.storage = Storage::BandSequential;
        // Converts items to bytes. With 320 samples, suffixes of 4 and 2 and 4-byte items, each
        // line is followed by 16 bytes and each band by 2 * (320 + 4) * 4 = 2592, because the
        // extra lines carry the sample suffix too.
        a.lineSuffix = suffix[s] * suffixBytes;
        a.bandSuffix = suffix[l] * (a.samples + suffix[s]) * suffixBytes;
        return;
    }
    if (suffix[0] + suffix[1] + suffix[2] != 0)
        throw DecodeError(input, "suffix planes of a qube stored other than band after band "
                                 "are not read");
    if (s == 0 && b == 1)
        a.storage = Storage::LineInterleaved;
    else if (b == 0 && s == 1)
        a.storage = Storage::SampleInterleaved;
    else
        throw DecodeError(input, "its qube's axes are in an order no picture is made of");
}

// An attached label may name its own file too (^IMAGE = ("X.IMG", 5) in X.IMG).
fs::path DataFile(const RasterSource& source, const PdsPointer& pointer) {
    // Compares only the file name and ignores case, since labels often write names in capitals
    // that differ on disk.
    if (pointer.file.empty() || Upper(pointer.file) == Upper(source.input.filename().string()))
        return source.input;
    return FindDataFile(source, pointer.file);
}

// Gives nothing for an object without a pointer, which the caller skips; other failures are thrown
// and end the whole read.
std::optional<RasterArray> Describe(const RasterSource& source, const PdsLabel& label,
                                    std::size_t scope, Kind kind) {
    const std::string& name = label.scopes()[scope].name;
    const auto pointer = label.pointer(name);
    if (!pointer) return std::nullopt;
    RasterArray a;
    a.name = name;
    a.file = DataFile(source, *pointer);
    a.offset = label.dataOffset(name).value_or(0);
    // Values never share bytes with the label's own text: a pointer into it (a label
    // rewritten longer than the pointer it kept) means the values follow the label.
    if (a.file == source.input) a.offset = std::max<std::uint64_t>(a.offset, label.length());
    const Object object(label, scope);
    if (kind == Kind::Image)
        DescribeImage(source.input, object, a);
    else
        DescribeQube(source.input, object, a);
    std::vector<std::string> names = object.list("BAND_NAME");
    for (std::string& n : names) n = Upper(n);
    // Colour needs exactly these three names in this order, in any case; GREEN, RED, BLUE stays
    // three plain bands.
    if (a.bands == 3 && names == std::vector<std::string>{"RED", "GREEN", "BLUE"})
        a.colour = std::array<int, 3>{0, 1, 2};
    return a;
}

} // namespace

// Leading white space is skipped, and the view is bounded by count, so the bytes need no
// terminating zero and an empty input simply does not match.
bool LooksLikePds3(const std::uint8_t* head, std::size_t count) {
    std::size_t i = 0;
    while (i < count && std::isspace(head[i])) ++i;
    const std::string_view text(reinterpret_cast<const char*>(head) + i, count - i);
    return text.starts_with("PDS_VERSION_ID") || text.starts_with("ODL_VERSION_ID") ||
           text.starts_with("CCSD3ZF");
}

std::optional<RasterLabel> ReadPds3Raster(const RasterSource& source) {
    // Input without a PDS3 opening returns nothing, whereas a PDS3 label that places no image
    // throws NotAnImage further down.
    if (!LooksLikePds3(source.bytes.data(), source.size)) return std::nullopt;
    const PdsLabel label = PdsLabel::Parse(source.bytes.data(), source.size);
    RasterLabel result;
    result.format = "PDS3";
    // Starts at 1, so scope 0 is never considered as an image object.
    for (std::size_t scope = 1; scope < label.scopes().size(); ++scope) {
        const Kind kind = KindOf(label.scopes()[scope]);
        if (kind == Kind::None) continue;
        if (auto a = Describe(source, label, scope, kind)) result.arrays.push_back(std::move(*a));
    }
    if (result.arrays.empty()) throw NotAnImage(source.input, "its PDS3 label describes no image");
    // Looks for the lowest offset of any array inside the input and starts from the file's size as
    // the value for none. Arrays at 4096 and 69632 give labelBytes 4096.
    std::uint64_t first = source.size;
    for (const RasterArray& a : result.arrays) {
        if (a.file == source.input)
            first = std::min<std::uint64_t>(first, a.offset);
        else if (std::find(result.companions.begin(), result.companions.end(), a.file) ==
                 result.companions.end())
            result.companions.push_back(a.file);
    }
    // If first never moved, no values lie within the input, as with a detached label, and
    // labelBytes is 0.
    result.labelBytes = first == source.size ? 0 : first;
    return result;
}

} // namespace halvorin
