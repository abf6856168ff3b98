/*
 * Lists the header cards of each HDU in a FITS file, read by cfitsio from disk or from bytes
 * already in memory. ReadFitsHeaders opens the file, then walks the HDUs in order; Card turns each
 * keyword record into typed text, and Named gives the HDU a name that depends on those before it.
 * cfitsio reports through a status that must be zero on entry, so each HDU starts with a fresh
 * one.
 */
#include "fits_headers.h"

#include "errors.h"

#include <algorithm>
#include <cstring>
#include <fitsio.h>
#include <memory>
#include <string_view>

namespace halvorin::python {
namespace {

// A deleter has no way to report a failed close, so its status is dropped.
struct Closer {
    void operator()(fitsfile* file) const noexcept {
        int status = 0;
        fits_close_file(file, &status);
    }
};
using FitsHandle = std::unique_ptr<fitsfile, Closer>;

// Bytes in memory as cfitsio takes them: it keeps the addresses of both for as long as
// the file is open. Opened READONLY, it neither writes nor reallocates the buffer.
struct Memory {
    void* bytes = nullptr;
    std::size_t size = 0;
};

// The caller's memory must outlive the returned handle, since cfitsio is given the addresses of
// its two fields. Null bytes mean the file is read from disk.
FitsHandle Open(const std::filesystem::path& path, Memory& memory) {
    fitsfile* file = nullptr;
    int status = 0;
    if (memory.bytes) {
        fits_open_memfile(&file, "memory", READONLY, &memory.bytes, &memory.size, 0, nullptr,
                          &status);
    } else {
        // The diskfile call takes the path literally; the plain open would read brackets in a file
        // name as cfitsio's extended syntax.
        fits_open_diskfile(&file, path.c_str(), READONLY, &status);
    }
    if (status != 0) {
        char text[FLEN_STATUS] = {};
        fits_get_errstatus(status, text);
        // cfitsio keeps its messages on one stack shared by all files, so they are cleared lest
        // they turn up with a later error.
        fits_clear_errmsg();
        throw DecodeError(path, std::string("cfitsio cannot read its header: ") + text);
    }
    return FitsHandle(file);
}

// Judges by the value's written form, not by the keyword. A form cfitsio cannot classify counts as
// text, so the card is kept rather than refused.
FitsCard::Type TypeOf(const char* value) {
    if (*value == '\0') return FitsCard::Type::None;
    char type = 0;
    int status = 0;
    fits_get_keytype(value, &type, &status);
    switch (status == 0 ? type : 'C') {
    case 'L':
        return FitsCard::Type::Logical;
    case 'I':
        return FitsCard::Type::Integer;
    case 'F':
        return FitsCard::Type::Real;
    case 'X':
        return FitsCard::Type::Complex;
    default:
        return FitsCard::Type::Text;
    }
}

// A FITS string as written: in single quotes, a quote inside doubled; blanks at its end
// carry no meaning.
std::string Unquoted(std::string_view written) {
    // Text without both quotes is returned unchanged, blanks included.
    if (written.size() < 2 || written.front() != '\'' || written.back() != '\'')
        return std::string(written);
    std::string text;
    // Stops short of the closing quote and skips the second of a doubled pair: 'it''s  ' gives
    // it's once the blanks are trimmed.
    for (std::size_t i = 1; i + 1 < written.size(); ++i) {
        text += written[i];
        if (written[i] == '\'' && written[i + 1] == '\'') ++i;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// On failure status is set and the card means nothing; the caller must check it before keeping the
// card.
FitsCard Card(fitsfile* file, int index, int& status) {
    char keyword[FLEN_KEYWORD] = {};
    char value[FLEN_VALUE] = {};
    char comment[FLEN_COMMENT] = {};
    fits_read_keyn(file, index, keyword, value, comment, &status);
    FitsCard card;
    card.keyword = keyword;
    card.type = TypeOf(value);
    if (card.type == FitsCard::Type::None) {
        card.value = comment; // COMMENT, HISTORY: the text is all the card says
    } else if (card.type == FitsCard::Type::Text) {
        card.value = Unquoted(value);
    } else {
        card.value = value;
    }
    return card;
}

// Tries EXTNAME, then EXTNAME_EXTVER, then the HDU's number. With SCI already taken, an HDU 3
// named SCI with EXTVER 2 becomes SCI_2; without EXTVER it becomes HDU3.
std::string Named(const FitsHeader& header, int number, const std::vector<FitsHeader>& before) {
    if (number == 1) return "PRIMARY";
    const auto find = [&](std::string_view keyword) -> std::string {
        for (const FitsCard& c : header.cards)
            if (c.keyword == keyword) return c.value;
        return {};
    };
    std::string name = find("EXTNAME");
    if (name.empty()) return "HDU" + std::to_string(number);
    const auto taken = [&](const std::string& n) {
        return std::any_of(before.begin(), before.end(),
                           [&](const FitsHeader& h) { return h.name == n; });
    };
    if (!taken(name)) return name;
    const std::string version = find("EXTVER");
    if (!version.empty() && !taken(name + "_" + version)) return name + "_" + version;
    return "HDU" + std::to_string(number);
}

} // namespace

bool IsFitsHead(const std::uint8_t* bytes, std::size_t count) noexcept {
    constexpr std::string_view kSimple = "SIMPLE  =";
    // The count is tested first, so memcmp never reads past a shorter buffer.
    return count >= kSimple.size() && std::memcmp(bytes, kSimple.data(), kSimple.size()) == 0;
}

std::vector<FitsHeader> ReadFitsHeaders(const std::filesystem::path& path,
                                        const std::uint8_t* bytes, std::size_t count) {
    // Declared before file, so it is destroyed after the handle has closed.
    Memory memory{const_cast<std::uint8_t*>(bytes), count};
    const FitsHandle file = Open(path, memory);
    std::vector<FitsHeader> headers;
    for (int number = 1;; ++number) {
        int status = 0;
        int keys = 0;
        // cfitsio numbers cards from 1, and this count leaves out the END card.
        fits_get_hdrspace(file.get(), &keys, nullptr, &status);
        FitsHeader header;
        for (int i = 1; i <= keys && status == 0; ++i) {
            FitsCard card = Card(file.get(), i, status);
            if (status == 0) header.cards.push_back(std::move(card));
        }
        // A header that fails partway is dropped whole, while those already read are still
        // returned.
        if (status != 0) break;
        // Named before it is appended, so the header is compared with earlier ones and not with
        // itself.
        header.name = Named(header, number, headers);
        headers.push_back(std::move(header));
        int type = 0;
        // Moving past the last HDU sets a nonzero status, which is how the walk normally ends; the
        // message it leaves is cleared below.
        fits_movrel_hdu(file.get(), 1, &type, &status);
        if (status != 0) break;
    }
    fits_clear_errmsg();
    return headers;
}

} // namespace halvorin::python
