/*
 * Turns the text of a PDS label into keyword and value statements and answers typed questions
 * about them. Parse walks the bytes once, gathers each statement across quotes, lists and
 * comments, and hands it to add, which splits it at the equals sign. The lookups text, integer,
 * pointer and dataOffset all go through value, so they agree on which statement counts when a
 * keyword repeats. Numbers are converted on request, not while parsing, so a bad value surfaces
 * when it is asked for; refuse then throws or returns nothing, as chosen at Parse. PdsSampleType
 * stands apart and needs no label.
 */
#include "pds_label.h"

#include "errors.h"
#include "label_number.h"

#include <algorithm>
#include <array>
#include <limits>

namespace halvorin {
namespace {

// Spelled out because std::isspace depends on the locale and is undefined for a negative char,
// which a byte above 127 can be.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string_view Unquote(std::string_view s) {
    // The size test keeps a lone quote mark from serving as both the opening and the closing one.
    // Marks that do not match are left in place.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// Keywords whose values are sizes or counts. Every reader hands them on as int, and none
// of them can be negative.
constexpr std::array<std::string_view, 9> kSizeKeywords = {
    "LINES",        "LINE_SAMPLES",      "SAMPLE_BITS",
    "BANDS",        "RECORD_BYTES",      "LABEL_RECORDS",
    "FILE_RECORDS", "LINE_PREFIX_BYTES", "LINE_SUFFIX_BYTES"};

bool IsSizeKeyword(std::string_view keyword) {
    return std::any_of(kSizeKeywords.begin(), kSizeKeywords.end(),
                       [&](std::string_view size) { return SameNoCase(size, keyword); });
}

} // namespace

std::optional<PdsNumber> ParsePdsNumber(std::string_view value) {
    auto number = ParseLabelNumber(value, kPdsNumbers);
    if (!number) return std::nullopt;
    return PdsNumber{number->value, std::move(number->unit)};
}

PdsLabel PdsLabel::Parse(std::string_view text, BadValues bad) {
    return Parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), bad);
}

PdsLabel PdsLabel::Parse(const std::uint8_t* bytes, std::size_t count, BadValues bad) {
    PdsLabel label;
    label.bad_ = bad;
    const std::size_t limit = std::min(count, kMaxLabelBytes);
    std::string statement;
    bool quoted = false;
    bool comment = false;
    int depth = 0; // open ( or { of a list that runs over several lines

    std::size_t i = 0;
    for (; i < limit; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\0') break;
        if (c == '\n' || c == '\r') {
            comment = false; // comments never run over a line
            // Inside quotes or an open list a line end is just a blank, so an END on a line of its
            // own there does not stop the reading.
            if (quoted || depth > 0) {
                statement += ' ';
                continue;
            }
            if (SameNoCase(Trim(statement), "END")) {
                label.hasEnd_ = true;
                // The line ends with CR LF, LF or CR.
                std::size_t end = i + 1;
                // Tested against count, not limit, so a CR LF pair that straddles the byte cap is
                // still counted whole in length_.
                if (c == '\r' && end < count && bytes[end] == '\n') ++end;
                label.length_ = end;
                return label;
            }
            label.add(statement);
            statement.clear();
            continue;
        }
        if (comment) {
            if (c == '*' && i + 1 < limit && bytes[i + 1] == '/') {
                comment = false;
                ++i;
            }
            continue;
        }
        // Within double quotes these two characters are plain text. Elsewhere the comment leaves
        // one blank behind, so the words on either side of it do not join.
        if (!quoted && c == '/' && i + 1 < limit && bytes[i + 1] == '*') {
            comment = true;
            statement += ' ';
            ++i;
            continue;
        }
        // A single quote does not toggle this, so an apostrophe in running text cannot swallow the
        // lines after it.
        if (c == '"') quoted = !quoted;
        if (!quoted) {
            if (c == '(' || c == '{') ++depth;
            // A stray closing bracket leaves depth at 0. Were it to go negative, the next list
            // would end at its first line break.
            if ((c == ')' || c == '}') && depth > 0) --depth;
        }
        statement += c;
    }
    // No END line: a last statement without its line end still counts (a detached label
    // cut short, or END written without a line end).
    if (!quoted && SameNoCase(Trim(statement), "END"))
        label.hasEnd_ = true;
    else if (!quoted)
        label.add(statement);
    label.length_ = i;
    return label;
}

// Splits at the first equals sign, so the value may hold further ones. A line without one is
// dropped, and so is a name that is empty or has a blank or double quote inside. Statements are
// appended in label order, which the first-match rule of value relies on.
void PdsLabel::add(std::string_view statement) {
    const std::string_view s = Trim(statement);
    const std::size_t equals = s.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view keyword = Trim(s.substr(0, equals));
    if (keyword.empty()) return;
    for (char c : keyword)
        if (IsBlank(c) || c == '"') return;
    statements_.push_back({std::string(keyword), std::string(Trim(s.substr(equals + 1)))});
}

// Two passes, so an exact spelling further down beats an earlier one in another case. The view
// points into statements_ and must not outlive the label.
std::optional<std::string_view> PdsLabel::value(std::string_view keyword) const {
    for (const Statement& s : statements_)
        if (s.keyword == keyword) return std::string_view(s.value);
    for (const Statement& s : statements_)
        if (SameNoCase(s.keyword, keyword)) return std::string_view(s.value);
    return std::nullopt;
}

std::optional<std::string> PdsLabel::text(std::string_view keyword) const {
    const auto v = value(keyword);
    if (!v) return std::nullopt;
    return std::string(Unquote(*v));
}

// T is just the type of the empty answer, so a caller can return the result directly whichever way
// bad_ is set.
template <typename T>
std::optional<T> PdsLabel::refuse(std::string_view keyword, std::string_view value) const {
    if (bad_ == BadValues::Throw)
        throw LabelValueError(std::string(keyword), ShownLabelValue(value));
    return std::nullopt;
}

std::optional<std::int64_t> PdsLabel::integer(std::string_view keyword) const {
    const auto v = value(keyword);
    if (!v) return std::nullopt;
    const auto number = ParseLabelNumber(*v, kPdsNumbers);
    // The range check applies to kSizeKeywords alone: -1 is refused for LINES but returned for a
    // keyword outside that list.
    if (!number || (IsSizeKeyword(keyword) && (number->value < 0 || number->value > kMaxLabelSize)))
        return refuse<std::int64_t>(keyword, *v);
    return number->value;
}

std::optional<PdsPointer> PdsLabel::pointer(std::string_view object) const {
    const std::string keyword = "^" + std::string(object);
    const auto v = value(keyword);
    if (!v) return std::nullopt;
    std::string_view s = Trim(*v);
    PdsPointer p;
    std::string_view location;
    // ("A.DAT", 5 <BYTES>) gives file A.DAT, location 5 and bytes set. ("A.DAT") has no comma, so
    // substr takes the whole text and location keeps its default of 1.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        s = s.substr(1, s.size() - 2);
        const std::size_t comma = s.find(',');
        p.file = std::string(Unquote(Trim(s.substr(0, comma))));
        if (p.file.empty()) return refuse<PdsPointer>(keyword, *v);
        if (comma == std::string_view::npos) return p;
        location = s.substr(comma + 1);
    } else if (!s.empty() && (s.front() == '"' || s.front() == '\'')) {
        p.file = std::string(Unquote(s));
        if (p.file.empty()) return refuse<PdsPointer>(keyword, *v);
        return p;
    } else {
        location = s;
    }
    // A record or byte number counts from 1; its only unit is BYTES.
    const auto number = ParseLabelNumber(location, kPdsNumbers);
    if (!number || number->value < 1 ||
        (!number->unit.empty() && !SameNoCase(number->unit, "BYTES")))
        return refuse<PdsPointer>(keyword, *v);
    p.location = static_cast<std::uint64_t>(number->value);
    p.bytes = !number->unit.empty();
    return p;
}

std::optional<std::uint64_t> PdsLabel::dataOffset(std::string_view object) const {
    const auto p = pointer(object);
    if (!p) return std::nullopt;
    const std::uint64_t skipped = p->location - 1;
    // The first record starts at offset 0 whatever its size, so RECORD_BYTES is not looked up for
    // it. With 512-byte records, record 3 gives (3 - 1) x 512 = 1024, the same place as byte 1025.
    if (p->bytes || skipped == 0) return skipped;
    const auto recordBytes = integer("RECORD_BYTES");
    if (!recordBytes) return std::nullopt;
    // Records of no bytes cannot place a record pointer, nor can a product beyond 64 bits.
    if (*recordBytes == 0) return refuse<std::uint64_t>("RECORD_BYTES", *value("RECORD_BYTES"));
    const auto rb = static_cast<std::uint64_t>(*recordBytes);
    // Compared by division before multiplying, since the unsigned product would wrap silently.
    if (skipped > std::numeric_limits<std::uint64_t>::max() / rb)
        return refuse<std::uint64_t>("^" + std::string(object), *value("^" + std::string(object)));
    return skipped * rb;
}

std::optional<SampleType> PdsSampleType(std::string_view type, std::int64_t bits) {
    bool msbFirst = true;
    // UNSIGNED_INTEGER has an underscore too, but UNSIGNED matches no byte order, so the name
    // stays whole. PC_REAL becomes REAL with the least significant byte first.
    const std::size_t underscore = type.find('_');
    const std::string_view order = type.substr(0, underscore);
    if (order == "MSB" || order == "SUN" || order == "MAC") {
        type.remove_prefix(underscore + 1);
    } else if (order == "LSB" || order == "PC" || order == "VAX") {
        if (order == "VAX" && type.find("REAL") != std::string_view::npos) return std::nullopt;
        msbFirst = false;
        type.remove_prefix(underscore + 1);
    }
    if (type == "REAL" || type == "IEEE_REAL" || type == "FLOAT") {
        if (bits != 32) return std::nullopt;
        return msbFirst ? SampleType::F32BE : SampleType::F32LE;
    }
    const bool isSigned = type == "INTEGER" || type == "SIGNED_INTEGER";
    if (!isSigned && type != "UNSIGNED_INTEGER") return std::nullopt;
    // A single byte has no byte order, so msbFirst plays no part here.
    if (bits == 8) return isSigned ? SampleType::S8 : SampleType::U8;
    if (bits != 16) return std::nullopt;
    if (isSigned) return msbFirst ? SampleType::S16BE : SampleType::S16LE;
    return msbFirst ? SampleType::U16BE : SampleType::U16LE;
}

} // namespace halvorin
