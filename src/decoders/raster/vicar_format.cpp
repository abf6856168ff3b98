/*
 * Derives element type, byte order and storage order from a VICAR label's text. ReadVicarValues
 * first settles the element, where FORMAT decides whether INTFMT or REALFMT is consulted, with
 * HOST as the fallback for either, and then the organisation. Keywords pass through Word, so a
 * missing one and a blank one look the same. A value that is given but not recognised throws
 * instead of falling back to a default.
 */
#include "vicar_format.h"

#include "errors.h"
#include "label_number.h"
#include "vicar_items.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace halvorin {
namespace {

// Kept apart from Element until the width is known: ReadElement combines it with REAL or DOUB.
enum class Reals { Ieee, ReverseIeee, Vax };

// The keyword's value without any spaces and in upper case, so "bsq " compares equal to "BSQ";
// empty when the label lacks the keyword.
std::string Word(const VicarLabel& label, std::string_view keyword) {
    std::string v = label.text(keyword).value_or("");
    v.erase(std::remove(v.begin(), v.end(), ' '), v.end());
    std::transform(v.begin(), v.end(), v.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return v;
}

// Machines that write integers least significant byte first and, except VMS (VAX
// floats), IEEE reals reversed: VMS, x86, Alpha and DECstation hosts.
bool LittleHost(const std::string& host) {
    // Compared as prefixes, so a host of X86-LINUX matches through its X86.
    static constexpr std::array<std::string_view, 3> kLeads{"X86", "AXP-UNIX", "AXP-LINUX"};
    return host.find("VMS") != std::string::npos || host == "DECSTATN" ||
           std::any_of(kLeads.begin(), kLeads.end(),
                       [&](std::string_view lead) { return host.starts_with(lead); });
}

// Without INTFMT (or REALFMT) the HOST decides; a label with neither predates the HOST
// keys and was written on a VAX.
Order IntegerOrder(const std::filesystem::path& input, const VicarLabel& label) {
    const std::string format = Word(label, "INTFMT");
    if (format == "HIGH") return Order::Big;
    if (format == "LOW") return Order::Little;
    // Only an absent or blank INTFMT may fall through to HOST; guessing past an unknown word could
    // swap the bytes of every value.
    if (!format.empty())
        throw DecodeError(input,
                          "INTFMT='" + ShownLabelValue(format) + "' is neither HIGH nor LOW");
    const std::string host = Word(label, "HOST");
    return host.empty() || LittleHost(host) ? Order::Little : Order::Big;
}

Reals RealFormat(const std::filesystem::path& input, const VicarLabel& label) {
    const std::string format = Word(label, "REALFMT");
    if (format == "IEEE") return Reals::Ieee;
    if (format == "RIEEE") return Reals::ReverseIeee;
    if (format == "VAX") return Reals::Vax;
    if (!format.empty())
        throw DecodeError(input, "REALFMT='" + ShownLabelValue(format) +
                                     "' is none of IEEE, RIEEE and VAX");
    const std::string host = Word(label, "HOST");
    // VMS must be tested before LittleHost, which accepts VMS hosts too and would turn their VAX
    // floats into reversed IEEE ones.
    if (host.empty() || host.find("VMS") != std::string::npos) return Reals::Vax;
    return LittleHost(host) ? Reals::ReverseIeee : Reals::Ieee;
}

// Nothing means "not an integer format", not an error: ReadElement then tries the real formats.
std::optional<Element> IntegerElement(const std::string& format) {
    if (format == "BYTE") return Element::U8;
    if (format == "HALF" || format == "WORD") return Element::S16; // WORD: HALF's old name
    if (format == "FULL" || format == "LONG") return Element::S32;
    return std::nullopt;
}

// Sets element and order together, since the order depends on the element: integers take it from
// INTFMT, reals from REALFMT. Storage is left untouched.
void ReadElement(const std::filesystem::path& input, const VicarLabel& label, VicarValues& v) {
    const std::string format = Word(label, "FORMAT");
    if (format.empty()) throw DecodeError(input, "the VICAR label gives no FORMAT");
    if (format == "COMP" || format == "COMPLEX")
        throw DecodeError(input, "FORMAT='" + ShownLabelValue(format) +
                                     "': complex values have no single brightness to draw");
    if (const auto element = IntegerElement(format)) {
        v.element = *element;
        // A single byte has no order, so INTFMT and HOST are not even read, and an odd INTFMT does
        // not reject a BYTE image.
        v.order = *element == Element::U8 ? Order::Big : IntegerOrder(input, label);
        return;
    }
    if (format != "REAL" && format != "DOUB")
        throw DecodeError(input,
                          "FORMAT='" + ShownLabelValue(format) + "' is no VICAR pixel format");
    // From here FORMAT is REAL (4 bytes) or DOUB (8 bytes); REALFMT chooses only the
    // representation, never the width.
    const bool single = format == "REAL";
    const Reals reals = RealFormat(input, label);
    if (reals == Reals::Vax) {
        v.element = single ? Element::VaxF32 : Element::VaxD64;
        // Set for completeness: StoredValue hands VAX elements on without the order, because their
        // word layout is fixed.
        v.order = Order::Little;
        return;
    }
    v.element = single ? Element::F32 : Element::F64;
    v.order = reals == Reals::Ieee ? Order::Big : Order::Little;
}

Storage ReadStorage(const std::filesystem::path& input, const VicarLabel& label) {
    // Labels from before ORG was written hold a blank one (or none): their files are
    // band-sequential, the only organisation VICAR then had.
    const std::string org = Word(label, "ORG");
    if (org.empty() || org == "BSQ") return Storage::BandSequential;
    if (org == "BIL") return Storage::LineInterleaved;
    if (org == "BIP") return Storage::SampleInterleaved;
    throw DecodeError(input, "ORG='" + ShownLabelValue(org) + "' is none of BSQ, BIL and BIP");
}

} // namespace

VicarValues ReadVicarValues(const std::filesystem::path& input, const VicarLabel& label) {
    VicarValues v;
    ReadElement(input, label, v);
    v.storage = ReadStorage(input, label);
    return v;
}

} // namespace halvorin
