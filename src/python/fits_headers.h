#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvorin::python {

// One header card of a FITS file as cfitsio reads it: the keyword, the value as written
// (a string's quotes removed) and its type.
struct FitsCard {
    enum class Type { Text, Logical, Integer, Real, Complex, None };
    std::string keyword;
    std::string value; // for COMMENT, HISTORY and blank keywords: the card's text
    Type type = Type::None;
};

// One HDU's header: its name (FitsHeaderNames) and its cards in the file's order.
struct FitsHeader {
    std::string name;
    std::vector<FitsCard> cards;
};

// Whether bytes open a FITS file (its first card is SIMPLE).
bool IsFitsHead(const std::uint8_t* bytes, std::size_t count) noexcept;

// Every header of a FITS file, read by cfitsio from the disk (bytes null) or from memory.
// The first is named "PRIMARY", an extension by its EXTNAME (with "_" and its EXTVER where
// one name comes again), else "HDU" and its number from 1. Reading stops at a header
// cfitsio cannot read: the headers before it are answered. Throws DecodeError naming path
// when not even the first header can be read.
std::vector<FitsHeader> ReadFitsHeaders(const std::filesystem::path& path,
                                        const std::uint8_t* bytes, std::size_t count);

} // namespace halvorin::python
