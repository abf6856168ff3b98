#pragma once

#include <string_view>

namespace halvorin {

class Bitmap;

// None of the picture formats can hold a picture without pixels, and each has its own
// largest side; asking for either is a fault of the caller that must not produce a file
// other programs refuse to open. Throws std::runtime_error naming the format and size.
void RequireEncodable(const Bitmap& bitmap, std::string_view format, long long maxSide);

} // namespace halvorin
