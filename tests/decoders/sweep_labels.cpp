/*
 * Finds the label at the start of an image file, lists the numbers in it and makes copies of the
 * file with one number changed. FindLabel decides between three forms and gives the label's end;
 * LabelNumbers scans that area and notes for each number its key, place, length and form.
 * EditedValues proposes replacements for a number's text, and EditNumber puts one in while keeping
 * the form's structure intact. The places noted are offsets into the bytes that were scanned, so
 * they fit only that file and not an edited copy.
 */
#include "sweep_labels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace halvorin::test::sweep {
namespace {

// Labels are a few kilobytes; a text run longer than this is no label of ours.
constexpr std::size_t kTextWindow = 64 * 1024;
// A larger length word means the bytes are not label records, which keeps most binary data from
// being walked as such.
constexpr std::size_t kLongestRecord = 2048;

bool IsText(std::uint8_t b) {
    return (b >= 32 && b <= 126) || b == '\r' || b == '\n' || b == '\t';
}
// Records carry their own lengths, so unlike a text label they may hold no tabs or line ends.
bool IsPrintable(std::uint8_t b) {
    return b >= 32 && b <= 126;
}
bool IsBlank(std::uint8_t b) {
    return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == 0;
}
bool IsDigit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}
bool IsKeyStart(std::uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '^';
}
bool IsKeyChar(std::uint8_t b) {
    return IsKeyStart(b) || IsDigit(b) || b == '_' || b == ':';
}
// What may follow a number: its end, a unit (<BYTES>), the next list element or item.
bool EndsNumber(std::uint8_t b) {
    return IsBlank(b) || b == '<' || b == ',' || b == ')';
}

// The size is tested first because this form of std::equal does not check where the file ends.
bool StartsWith(const Bytes& file, std::string_view text) {
    return file.size() >= text.size() && std::equal(text.begin(), text.end(), file.begin());
}

// The low byte comes first: 0x24 0x00 is 36. Both bytes must lie inside the file; the callers see
// to that.
std::size_t RecordLength(const Bytes& file, std::size_t at) {
    return file[at] | static_cast<std::size_t>(file[at + 1]) << 8;
}

// This is a view into the file's bytes, valid only while they stay unchanged, and from must not
// exceed to.
std::string_view TextOf(const Bytes& file, std::size_t from, std::size_t to) {
    return {reinterpret_cast<const char*>(file.data()) + from, to - from};
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(static_cast<std::uint8_t>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && IsBlank(static_cast<std::uint8_t>(text.back()))) text.remove_suffix(1);
    return text;
}

// Where a record-form label ends: behind its END record; 0 when the file has none.
std::size_t RecordLabelEnd(const Bytes& file) {
    std::size_t at = 0;
    int records = 0;
    while (at + 2 <= file.size()) {
        const std::size_t length = RecordLength(file, at);
        // The length is checked against the file before any byte of the record is read. An empty
        // record also ends the search.
        if (length == 0 || length > kLongestRecord || at + 2 + length > file.size()) return 0;
        if (!std::all_of(file.begin() + static_cast<std::ptrdiff_t>(at + 2),
                         file.begin() + static_cast<std::ptrdiff_t>(at + 2 + length), IsPrintable))
            return 0;
        const std::string_view text = TextOf(file, at + 2, at + 2 + length);
        // A record of odd length is followed by a pad byte: length 5 takes 2 + 5 + 1 = 8 bytes.
        at += 2 + length + length % 2;
        ++records;
        // A lone END record is not taken for a label. The end is held to the file's size because
        // the last pad byte may be absent.
        if (Trimmed(text) == "END") return records >= 2 ? std::min(at, file.size()) : 0;
    }
    return 0;
}

// A text label ends behind its END line and the blanks that pad it.
std::size_t TextLabelEnd(const Bytes& file) {
    std::size_t n = 0;
    while (n < file.size() && n < kTextWindow && IsText(file[n])) ++n;
    for (std::size_t line = 0; line < n;) {
        std::size_t next = line;
        while (next < n && file[next] != '\n') ++next;
        if (Trimmed(TextOf(file, line, next)) == "END") {
            // This steps over the line feed, or stops at n when END has none. The padding blanks
            // may run on past the text window.
            std::size_t end = std::min(next + 1, n);
            while (end < file.size() && file[end] == ' ') ++end;
            return end;
        }
        line = next + 1;
    }
    // Without an END line the whole run of text counts as label, and a file that starts with
    // another byte gives 0.
    return n;
}

// A digit must come before any point: "-1.5e3" gives 6, while ".5" and "-" give 0.
std::size_t NumberLength(const Bytes& file, std::size_t at, std::size_t to) {
    std::size_t i = at;
    if (i < to && (file[i] == '+' || file[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < to && IsDigit(file[i])) ++i;
    if (i == digits) return 0;
    if (i < to && file[i] == '.') {
        ++i;
        while (i < to && IsDigit(file[i])) ++i;
    }
    if (i < to && (file[i] == 'e' || file[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < to && (file[e] == '+' || file[e] == '-')) ++e;
        const std::size_t exponent = e;
        while (e < to && IsDigit(file[e])) ++e;
        // The exponent counts only if it has digits, so "12e" gives 2 and the e is left for the
        // caller to judge.
        if (e > exponent) i = e;
    }
    return i - at;
}

std::size_t SkipSpaces(const Bytes& file, std::size_t i, std::size_t to) {
    while (i < to && (file[i] == ' ' || file[i] == '\t')) ++i;
    return i;
}

// KEY = number outside strings and comments, in [from, to).
void ScanNumbers(const Bytes& file, std::size_t from, std::size_t to, LabelForm form,
                 std::size_t record, std::vector<LabelNumber>& out) {
    // The quote state starts afresh with each call, so in record form a string left open does not
    // swallow the records behind it.
    std::uint8_t quote = 0;
    for (std::size_t i = from; i < to;) {
        const std::uint8_t c = file[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
            ++i;
        } else if (c == '\'' || c == '"') {
            quote = c;
            ++i;
        } else if (c == '/' && i + 1 < to && file[i + 1] == '*') {
            const std::string_view rest = TextOf(file, i, to);
            const auto close = rest.find("*/");
            // A comment that is not closed hides the rest of the range.
            i = close == std::string_view::npos ? to : i + close + 2;
        } else if (IsKeyStart(c) && (i == from || IsBlank(file[i - 1]))) {
            std::size_t j = i;
            while (j < to && IsKeyChar(file[j])) ++j;
            std::size_t k = SkipSpaces(file, j, to);
            if (k < to && file[k] == '=') {
                k = SkipSpaces(file, k + 1, to);
                const std::size_t n = NumberLength(file, k, to);
                // What follows the number decides whether it is one: in 2004-01-01 the digits stop
                // at a dash, so nothing is recorded.
                if (n > 0 && (k + n == to || EndsNumber(file[k + n])))
                    out.push_back({std::string(TextOf(file, i, j)), k, n,
                                   std::string(TextOf(file, k, k + n)), record, form});
                // With no number found, n is 0 and the scan resumes at the value itself, so an
                // opening quote there is still seen.
                j = k + n;
            }
            i = std::max(j, i + 1);
        } else {
            ++i;
        }
    }
}

std::string Formatted(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    std::string text = buffer;
    // A real must still read as a real: 4 becomes "4.0". The n in the set leaves "inf" and "nan"
    // as they are.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

} // namespace

// The order of the tests matters. A VICAR label is plain text too, so it is asked for first; and a
// record whose length byte is 36 starts with "$", which the text search would take for a label of
// one byte.
LabelArea FindLabel(const Bytes& file) {
    if (StartsWith(file, "LBLSIZE=")) {
        std::size_t i = SkipSpaces(file, 8, file.size());
        std::size_t size = 0;
        // Stopping once the size reaches the file's length keeps a long row of digits from
        // overflowing.
        while (i < file.size() && IsDigit(file[i]) && size < file.size())
            size = size * 10 + (file[i++] - '0');
        return {LabelForm::Vicar, std::min(size, file.size())};
    }
    if (const std::size_t end = RecordLabelEnd(file); end > 0) return {LabelForm::Records, end};
    const std::size_t end = TextLabelEnd(file);
    return end > 0 ? LabelArea{LabelForm::Text, end} : LabelArea{};
}

std::vector<LabelNumber> LabelNumbers(const Bytes& file) {
    std::vector<LabelNumber> numbers;
    const LabelArea area = FindLabel(file);
    if (area.form != LabelForm::Records) {
        ScanNumbers(file, 0, area.end, area.form, 0, numbers);
        return numbers;
    }
    // RecordLabelEnd has already checked these records, and this loop takes the same steps, so the
    // lengths need no second check.
    for (std::size_t at = 0; at < area.end;) {
        const std::size_t length = RecordLength(file, at);
        ScanNumbers(file, at + 2, at + 2 + length, LabelForm::Records, at, numbers);
        at += 2 + length + length % 2;
    }
    return numbers;
}

// "1024" gives 0, -5, 1000000000, 512 and 2048. For "1" the half is 0 again and is listed once; a
// candidate equal to the old value is dropped, as that edit would change nothing.
std::vector<std::string> EditedValues(const std::string& text) {
    const bool integer = text.find_first_of(".eE") == std::string::npos;
    const double value = std::strtod(text.c_str(), nullptr);
    std::vector<std::string> values = {"0", "-5", "1000000000"};
    long long whole = 0;
    // std::from_chars accepts no leading plus sign, so it is stepped over.
    const auto parsed =
        std::from_chars(text.data() + (text[0] == '+' ? 1 : 0), text.data() + text.size(), whole);
    if (integer && parsed.ec == std::errc{}) {
        values.push_back(std::to_string(whole / 2));
        // The bound keeps the doubling inside long long.
        if (std::llabs(whole) < (1LL << 61)) values.push_back(std::to_string(whole * 2));
    } else {
        values.push_back(Formatted(value / 2));
        values.push_back(Formatted(value * 2));
    }
    std::vector<std::string> distinct;
    for (const std::string& v : values)
        if (std::strtod(v.c_str(), nullptr) != value &&
            std::find(distinct.begin(), distinct.end(), v) == distinct.end())
            distinct.push_back(v);
    return distinct;
}

Bytes EditNumber(const Bytes& file, const LabelNumber& number, const std::string& value) {
    std::string text = value;
    // A shorter value is filled up with blanks, so "1024" becomes "5   " and nothing behind it
    // moves.
    if (text.size() < number.length) text.append(number.length - text.size(), ' ');
    const std::size_t grows = text.size() - number.length;
    const auto at = static_cast<std::ptrdiff_t>(number.at);
    const auto length = static_cast<std::ptrdiff_t>(number.length);
    Bytes out = file;
    if (number.form == LabelForm::Records) {
        // The record is written anew: its length bytes, and a pad byte when odd.
        const std::size_t r = number.record;
        const std::size_t old = RecordLength(file, r);
        Bytes record = {file.begin() + static_cast<std::ptrdiff_t>(r + 2), file.begin() + at};
        record.insert(record.end(), text.begin(), text.end());
        record.insert(record.end(), file.begin() + at + length,
                      file.begin() + static_cast<std::ptrdiff_t>(r + 2 + old));
        // The size is taken before the two length bytes go in, because they do not count
        // themselves.
        const std::size_t size = record.size();
        record.insert(record.begin(), {static_cast<std::uint8_t>(size & 0xFF),
                                       static_cast<std::uint8_t>(size >> 8)});
        if (size % 2 == 1) record.push_back(0);
        const auto begin = out.begin() + static_cast<std::ptrdiff_t>(r);
        out.erase(begin, begin + static_cast<std::ptrdiff_t>(2 + old + old % 2));
        // The position is worked out again because the erase made the earlier iterator invalid.
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(r), record.begin(), record.end());
        return out;
    }
    if (grows > 0) {
        // The blanks that pad the label, behind the number, pay for the longer value.
        const std::size_t end = FindLabel(file).end;
        std::size_t blanks = end;
        while (blanks > number.at + number.length && file[blanks - 1] == ' ') --blanks;
        // With enough padding, as many blanks go as the number gains, so the label's end and the
        // image stay in place. Otherwise the bytes behind move. The blanks lie behind the number,
        // so removing them first leaves its offset valid.
        if (end - blanks >= grows)
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(end - grows),
                      out.begin() + static_cast<std::ptrdiff_t>(end));
    }
    out.erase(out.begin() + at, out.begin() + at + length);
    out.insert(out.begin() + at, text.begin(), text.end());
    return out;
}

std::optional<long long> LabelInteger(const Bytes& file, const std::string& key) {
    for (const LabelNumber& number : LabelNumbers(file)) {
        if (number.key != key) continue;
        long long value = 0;
        const char* first = number.text.data() + (number.text[0] == '+' ? 1 : 0);
        const auto parsed = std::from_chars(first, number.text.data() + number.text.size(), value);
        // The whole text must be an integer: "5.0" stops at the point and is passed over, and a
        // later number with the same key may still answer.
        if (parsed.ec == std::errc{} && parsed.ptr == number.text.data() + number.text.size())
            return value;
    }
    return std::nullopt;
}

} // namespace halvorin::test::sweep
