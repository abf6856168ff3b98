#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvorin {

// The statement tree of a PDS3 label: every KEYWORD = value statement in the order written,
// each in the OBJECT or GROUP that holds it. Objects and groups nest; the label itself is
// scope 0 (kPdsRoot).
inline constexpr std::size_t kPdsRoot = 0;

struct PdsScope {
    std::string name;          // the OBJECT's or GROUP's value, quotes removed
    bool group = false;        // opened by GROUP rather than OBJECT
    std::size_t parent = 0;    // the scope it stands in (the root's is itself)
    std::size_t statement = 0; // index of its OBJECT or GROUP statement
};

struct PdsStatement {
    std::string keyword;
    std::string value;     // as written: quotes kept, comments and outer blanks removed
    std::size_t scope = 0; // the OBJECT or GROUP it stands in
};

struct PdsStatements {
    std::vector<PdsScope> scopes{PdsScope{}}; // the root first
    std::vector<PdsStatement> statements;
    bool hasEnd = false;
    std::size_t length = 0; // bytes read: through the END statement's line when there is one
};

// Reads a label as an archive reader reads it: one KEYWORD = value statement a line (a
// quoted string or a parenthesised list may run over several lines, its line ends read
// as blanks), any blanks around "=", comments left out, reading ending at END, at a NUL
// byte (binary data behind a label that lacks its END) or after maxBytes. OBJECT = name
// and GROUP = name open a scope, END_OBJECT and END_GROUP (with or without "= name")
// close the innermost one, or the innermost one of that name where the name is given.
// A line that is no statement (no "=", a keyword with blanks or quotes in it) is passed
// over; so is an END_OBJECT with no object open.
PdsStatements ReadPdsStatements(const std::uint8_t* bytes, std::size_t count, std::size_t maxBytes);

} // namespace halvorin
