/*
 * Checks the opening cards of a FITS header as plain text and answers with the first problem
 * found, or an empty string. Cards steps through the bytes, Named and Whole test one card's
 * keyword and value, and Missing words the failure. Cards are taken strictly in sequence, so a
 * mandatory card that is absent or out of place fails at its position even if it comes later.
 */
#include "fits_cards.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace halvorin {

namespace {

constexpr std::size_t kCard = 80;

class Cards {
  public:
    Cards(const std::uint8_t* bytes, std::size_t count, std::uint64_t start)
        : bytes_(bytes), count_(count), at_(start) {}

    // The next card, or "" past the end of the bytes.
    std::string_view next() {
        // The position is tested first because the unsigned subtraction would wrap. A remainder
        // under 80 bytes counts as the end, and at_ then stays put, so later calls give "" too.
        if (at_ > count_ || count_ - at_ < kCard) return {};
        const std::string_view card(reinterpret_cast<const char*>(bytes_ + at_), kCard);
        at_ += kCard;
        return card;
    }

  private:
    const std::uint8_t* bytes_;
    std::size_t count_;
    std::uint64_t at_;
};

// The keyword must fill the name field up to its padding: NAXIS does not match a card named
// NAXIS1. The empty card past the end fails on its size.
bool Named(std::string_view card, std::string_view keyword) {
    if (card.size() < 10 || card.substr(8, 2) != "= ") return false;
    const std::string_view name = card.substr(0, 8);
    return name.substr(0, keyword.size()) == keyword &&
           name.find_first_not_of(' ', keyword.size()) == std::string_view::npos;
}

std::string_view Value(std::string_view card) {
    std::string_view value = card.substr(10);
    value = value.substr(0, value.find('/'));
    const auto first = value.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

std::optional<long long> Whole(std::string_view card, std::string_view keyword, long long low,
                               long long high) {
    if (!Named(card, keyword)) return std::nullopt;
    const std::string_view text = Value(card);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must take up the whole text: "16.0" stops at the point and is refused.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

std::string Missing(std::string_view keyword, std::string_view card) {
    std::string shown(card.substr(0, std::min<std::size_t>(card.size(), 30)));
    for (char& c : shown)
        if (c < ' ' || c > '~') c = '?';
    return "the header lacks a valid " + std::string(keyword) + " card where the standard puts it" +
           (shown.empty() ? std::string(" (the file ends)") : " (found \"" + shown + "\")");
}

} // namespace

std::string FitsHeaderProblem(const std::uint8_t* bytes, std::size_t count, std::uint64_t start) {
    Cards cards(bytes, count, start);
    std::string_view card = cards.next();
    const bool primary = Named(card, "SIMPLE");
    if (!primary && !Named(card, "XTENSION")) return Missing("SIMPLE or XTENSION", card);
    const std::string_view type = Value(card);
    // The type is a quoted string that may be padded inside its quotes, so only its opening is
    // compared.
    const bool table = type.starts_with("'BINTABLE") || type.starts_with("'TABLE");
    card = cards.next();
    const auto bitpix = Whole(card, "BITPIX", -64, 64);
    if (!bitpix || (*bitpix != 8 && *bitpix != 16 && *bitpix != 32 && *bitpix != 64 &&
                    *bitpix != -32 && *bitpix != -64))
        return Missing("BITPIX", card);
    card = cards.next();
    const auto axes = Whole(card, "NAXIS", 0, 999);
    if (!axes) return Missing("NAXIS", card);
    // NAXIS 2 asks for NAXIS1, then NAXIS2; NAXIS 0 reads no card here.
    for (long long n = 1; n <= *axes; ++n) {
        card = cards.next();
        const std::string keyword = "NAXIS" + std::to_string(n);
        if (!Whole(card, keyword, 0, (1LL << 62))) return Missing(keyword, card);
    }
    if (primary) return {};
    card = cards.next();
    if (!Whole(card, "PCOUNT", 0, (1LL << 62))) return Missing("PCOUNT", card);
    card = cards.next();
    if (!Whole(card, "GCOUNT", 1, (1LL << 31))) return Missing("GCOUNT", card);
    if (!table) return {};
    card = cards.next();
    // The standard allows 999 columns.
    if (!Whole(card, "TFIELDS", 0, 999)) return Missing("TFIELDS", card);
    return {};
}

} // namespace halvorin
