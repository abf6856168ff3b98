#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace halvorin {

class RawData;
struct DecodeContext;

// VICAR labels are runs of KEYWORD=value items separated by blanks. Both VICAR products
// read them the same way: the first occurrence of the keyword, byte for byte, wholly
// inside the first `window` bytes of the file (bytes past the file's end hold nothing),
// with no check that it starts a word. The value may run on past the window.

// The decimal number written directly behind the keyword. 0 when the keyword is
// missing, when no digit follows at once (a blank first gives 0) or when the number
// exceeds 2,147,483,647. Leading zeros are allowed.
int ScanVicarNumber(const RawData& raw, std::string_view keyword, std::size_t window);

// The bytes directly behind the keyword up to the next blank (not included); only a
// blank ends it, or the file's end. Empty when the keyword is missing. A value that
// never meets a blank is cut after kMaxVicarWord bytes, far longer than any word a
// decoder compares with.
inline constexpr std::size_t kMaxVicarWord = 1024;
std::string ScanVicarWord(const RawData& raw, std::string_view keyword, std::size_t window);

// Samples are most significant byte first unless the label says INTFMT='LOW'.
bool VicarLittleEndian(const RawData& raw, std::size_t window);

// The label for reading in an editor: the printable ASCII run from position 0 (which may
// go on into printable image bytes), each pair of blanks in front of a keyword item
// turned into CR LF so that every item stands on a line of its own.
std::string VicarLabelText(const RawData& raw);

// Writes VicarLabelText to the input's ".lbl" side file by WriteSideFile's rule
// (side_file_write.h): never over a file of another content, which is kept and named in
// the IoError thrown.
void WriteVicarLabelText(const RawData& raw, const std::filesystem::path& input);
// The same for the decoder's file (context.raw), through the context's side files: a kept
// or failed side file goes to context.sideFileError.
void WriteVicarLabelText(DecodeContext& context, const std::filesystem::path& input);

} // namespace halvorin
