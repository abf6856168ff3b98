#pragma once

#include <string>
#include <string_view>

namespace halvorin {

// The text as one single-quoted POSIX shell word: the shell takes every byte in it
// literally ($, backquotes, newlines and all); an embedded quote becomes '\''.
std::string ShellQuote(std::string_view text);

} // namespace halvorin
