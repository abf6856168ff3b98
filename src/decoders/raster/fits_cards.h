#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace halvorin {

// The mandatory cards that open a FITS header at byte `start` of the `count` bytes, in
// the standard's order: SIMPLE (or XTENSION), BITPIX, NAXIS, NAXIS1..n, and for an
// extension PCOUNT, GCOUNT and for a table TFIELDS, each with a value it allows. cfitsio
// sizes its own memory from these before it checks them (and reads a table's column
// count from a card that is not there), so a header is handed to it only once they hold.
// Returns why they do not, "" when they do. Never reads outside the bytes given.
std::string FitsHeaderProblem(const std::uint8_t* bytes, std::size_t count, std::uint64_t start);

} // namespace halvorin
