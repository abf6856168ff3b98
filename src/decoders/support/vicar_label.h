#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace halvorin {

class RawData;
struct DecodeContext;

// The two VICAR products' label reads, by the item reader of vicar_items.h: the
// keyword's first item wholly inside the first `window` bytes of the file (bytes past
// the file's end hold nothing). An item starts the label or stands behind a blank,
// outside any quoted value, so "XNL=" or a quoted history line never gives NL. The value
// may run on past the window. Keywords are given with their "=" ("NL=").

// The number item's value, read by the label number rule (label_number.h): a sign and
// decimal digits, blanks in front allowed, the whole value up to the next item. 0 when the
// keyword is missing. Throws LabelValueError naming the keyword for a value that is no
// whole number from 0 to kMaxLabelSize ("-5", "1e9", "12abc", "1 2", "'800'").
int ScanVicarNumber(const RawData& raw, std::string_view keyword, std::size_t window);

// The same for recognisers, which must never throw: 0 when the keyword is missing, -1 for
// a value ScanVicarNumber refuses (no layout takes it, so nothing is recognised by it).
int PeekVicarNumber(const RawData& raw, std::string_view keyword, std::size_t window) noexcept;

// The item's value as written (blanks behind "=" skipped): a quoted value up to its
// closing quote (quotes kept, blanks inside it too), a list up to its closing
// parenthesis, any other up to the next blank or NUL. Empty when the keyword is missing. A value
// that never ends is cut after kMaxVicarWord bytes, far longer than any word a decoder compares
// with.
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
