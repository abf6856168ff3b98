/*
 * Copies the text between two quotes, so empty text still gives a word, ''.
 */
#include "shell_quote.h"

namespace halvorin {

std::string ShellQuote(std::string_view text) {
    std::string quoted;
    // Room for the outer quotes; embedded ones need more.
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

} // namespace halvorin
