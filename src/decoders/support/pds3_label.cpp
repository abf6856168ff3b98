/*
 * Answers questions about one label by searching its statement tree and converting the text of the
 * statement found. A path or scope search yields a pointer into tree_, and the typed readers turn
 * it into a string, number, list or file offset, or into nothing when the pointer is null. Values
 * are converted at each call, so a malformed one goes unnoticed until it is read; refuse then
 * throws or gives nothing, as chosen at Parse. Found statements and views belong to the label and
 * must not outlive it.
 */
#include "pds3_label.h"

#include "errors.h"
#include "label_number.h"

#include <algorithm>
#include <array>
#include <limits>

namespace halvorin {
namespace {

// Keywords whose values are sizes or counts. Every reader hands them on as int, and none
// of them can be negative.
constexpr std::array<std::string_view, 12> kSizeKeywords = {
    "LINES",        "LINE_SAMPLES",      "SAMPLE_BITS",     "BANDS",
    "RECORD_BYTES", "LABEL_RECORDS",     "FILE_RECORDS",    "LINE_PREFIX_BYTES",
    "CORE_ITEMS",   "LINE_SUFFIX_BYTES", "CORE_ITEM_BYTES", "SAMPLE_BIT_COUNT"};

// Compares whole keywords, so LINES counts as a size while FILE_LINES does not. Only for these do
// integer and integers apply the range 0 to kMaxLabelSize.
bool IsSizeKeyword(std::string_view keyword) {
    return std::any_of(kSizeKeywords.begin(), kSizeKeywords.end(),
                       [&](std::string_view size) { return SameNoCase(size, keyword); });
}

std::string Upper(std::string_view s) {
    std::string upper(s);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The first statement that `fits` and is spelled exactly so; otherwise the first spelled
// so in any case.
template <typename Fits>
const PdsStatement* First(const std::vector<PdsStatement>& statements, std::string_view keyword,
                          Fits fits) {
    // Two full passes, because an exact spelling wins even when it stands later: with lines = 5
    // before LINES = 7, a search for LINES gives 7.
    for (const PdsStatement& s : statements)
        if (s.keyword == keyword && fits(s)) return &s;
    for (const PdsStatement& s : statements)
        if (SameNoCase(s.keyword, keyword) && fits(s)) return &s;
    return nullptr;
}

} // namespace

PdsLabel PdsLabel::Parse(std::string_view text, BadValues bad) {
    return Parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), bad);
}

PdsLabel PdsLabel::Parse(const std::uint8_t* bytes, std::size_t count, BadValues bad) {
    PdsLabel label;
    label.bad_ = bad;
    label.tree_ = ReadPdsStatements(bytes, count, kMaxLabelBytes);
    return label;
}

bool PdsLabel::inScope(std::size_t scope, std::string_view path) const {
    // Matches from the innermost name outwards: for FILE.IMAGE the scope itself must be named
    // IMAGE and its parent FILE. Whatever encloses that parent does not matter, but reaching the
    // root with names left is a mismatch.
    while (!path.empty()) {
        if (scope == kPdsRoot) return false;
        const std::size_t dot = path.rfind('.');
        const std::string_view name = dot == std::string_view::npos ? path : path.substr(dot + 1);
        if (!SameNoCase(tree_.scopes[scope].name, name)) return false;
        path = dot == std::string_view::npos ? std::string_view() : path.substr(0, dot);
        scope = tree_.scopes[scope].parent;
    }
    return true;
}

const PdsStatement* PdsLabel::find(std::string_view path) const {
    // The text after the last dot is the keyword, the rest names scopes. The search runs over
    // statements, not scopes, so IMAGE.LINES can come from a second IMAGE when the first has no
    // LINES.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return First(tree_.statements, path, [](const PdsStatement&) { return true; });
    const std::string_view scopes = path.substr(0, dot);
    return First(tree_.statements, path.substr(dot + 1),
                 [&](const PdsStatement& s) { return inScope(s.scope, scopes); });
}

const PdsStatement* PdsLabel::findIn(std::size_t scope, std::string_view keyword) const {
    return First(tree_.statements, keyword,
                 [&](const PdsStatement& s) { return s.scope == scope; });
}

std::optional<std::size_t> PdsLabel::object(std::string_view path) const {
    for (std::size_t scope = 1; scope < tree_.scopes.size(); ++scope)
        if (inScope(scope, path)) return scope;
    return std::nullopt;
}

const PdsStatement* PdsLabel::image(std::string_view keyword) const {
    for (std::size_t scope = 1; scope < tree_.scopes.size(); ++scope) {
        if (tree_.scopes[scope].group || !SameNoCase(tree_.scopes[scope].name, "IMAGE")) continue;
        if (const PdsStatement* s = findIn(scope, keyword)) return s;
        // Only the first IMAGE object is tried: if it lacks the keyword, the search goes on to the
        // root and not to a second IMAGE.
        break;
    }
    return findIn(kPdsRoot, keyword);
}

const PdsStatement* PdsLabel::findUpwards(std::size_t scope, std::string_view keyword) const {
    // Moves outwards one scope at a time, so the nearest holder of the keyword wins. The root is
    // its own parent, so the test for it is what ends the loop.
    for (;; scope = tree_.scopes[scope].parent) {
        if (const PdsStatement* s = findIn(scope, keyword)) return s;
        if (scope == kPdsRoot) return find(keyword);
    }
}

template <typename T> std::optional<T> PdsLabel::refuse(const PdsStatement& s) const {
    if (bad_ == BadValues::Throw) throw LabelValueError(Upper(s.keyword), ShownLabelValue(s.value));
    return std::nullopt;
}

std::optional<std::string_view> PdsLabel::value(const PdsStatement* s) const {
    if (!s) return std::nullopt;
    return std::string_view(s->value);
}

std::optional<std::string_view> PdsLabel::value(std::string_view path) const {
    return value(find(path));
}

std::optional<std::string> PdsLabel::text(const PdsStatement* s) const {
    if (!s) return std::nullopt;
    return std::string(UnquotePds(s->value));
}

std::optional<std::string> PdsLabel::text(std::string_view path) const {
    return text(find(path));
}

std::optional<std::int64_t> PdsLabel::integer(const PdsStatement* s) const {
    if (!s) return std::nullopt;
    const auto number = ParseLabelNumber(s->value, kPdsNumbers);
    if (!number ||
        (IsSizeKeyword(s->keyword) && (number->value < 0 || number->value > kMaxLabelSize)))
        return refuse<std::int64_t>(*s);
    return number->value;
}

std::optional<std::int64_t> PdsLabel::integer(std::string_view path) const {
    return integer(find(path));
}

std::optional<double> PdsLabel::real(const PdsStatement* s) const {
    if (!s) return std::nullopt;
    const auto number = ParsePdsReal(s->value);
    if (!number) return refuse<double>(*s);
    return number->value;
}

std::optional<double> PdsLabel::real(std::string_view path) const {
    return real(find(path));
}

std::optional<std::string> PdsLabel::unit(std::string_view path) const {
    const PdsStatement* s = find(path);
    if (!s) return std::nullopt;
    auto number = ParsePdsReal(s->value);
    if (!number) return std::nullopt;
    return std::move(number->unit);
}

std::optional<std::vector<std::string>> PdsLabel::list(std::string_view path) const {
    const PdsStatement* s = find(path);
    if (!s) return std::nullopt;
    std::vector<std::string> items;
    for (const std::string_view item : PdsListItems(s->value)) items.emplace_back(item);
    return items;
}

std::optional<std::vector<std::int64_t>> PdsLabel::integers(std::string_view path) const {
    const PdsStatement* s = find(path);
    if (!s) return std::nullopt;
    const bool size = IsSizeKeyword(s->keyword);
    std::vector<std::int64_t> numbers;
    for (const std::string_view item : PdsListItems(s->value)) {
        const auto number = ParsePdsNumber(item);
        // One bad item refuses the whole list. An empty list () never enters the loop and gives an
        // empty vector, which is not the same as nothing.
        if (!number || (size && (number->value < 0 || number->value > kMaxLabelSize)))
            return refuse<std::vector<std::int64_t>>(*s);
        numbers.push_back(number->value);
    }
    return numbers;
}

std::optional<PdsPointer> PdsLabel::pointer(std::string_view object) const {
    const std::string keyword = "^" + std::string(object);
    // The root wins even over an object's pointer that stands earlier. dataOffset repeats this
    // search to learn where the pointer stands, so the two must stay in step.
    const PdsStatement* s = findIn(kPdsRoot, keyword);
    if (!s) s = find(keyword);
    if (!s) return std::nullopt;
    auto p = ParsePdsPointer(s->value);
    if (!p) return refuse<PdsPointer>(*s);
    return p;
}

std::optional<std::uint64_t> PdsLabel::dataOffset(std::string_view object) const {
    const auto p = pointer(object);
    if (!p) return std::nullopt;
    const std::uint64_t skipped = p->location - 1;
    // Byte 1155 gives 1154 at once. Record 1, which a file name without a location also yields, is
    // offset 0 whatever the record size, so RECORD_BYTES may be missing then.
    if (p->bytes || skipped == 0) return skipped;
    const std::string keyword = "^" + std::string(object);
    const PdsStatement* at = findIn(kPdsRoot, keyword);
    if (!at) at = find(keyword);
    const PdsStatement* size = findUpwards(at->scope, "RECORD_BYTES");
    // Without RECORD_BYTES, size is null and integer gives nothing, so size is dereferenced below
    // only when a statement was found.
    const auto recordBytes = integer(size);
    if (!recordBytes) return std::nullopt;
    // Records of no bytes cannot place a record pointer, nor can a product beyond 64 bits.
    if (*recordBytes == 0) return refuse<std::uint64_t>(*size);
    const auto rb = static_cast<std::uint64_t>(*recordBytes);
    // Dividing keeps the test itself from overflowing, and a zero divisor was turned away above.
    // Record 3 with records of 512 bytes gives 2 x 512 = 1024.
    if (skipped > std::numeric_limits<std::uint64_t>::max() / rb) return refuse<std::uint64_t>(*at);
    return skipped * rb;
}

} // namespace halvorin
