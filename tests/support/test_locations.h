#pragma once

#include <filesystem>

// Where the tests find the build's programs, the repository and the real mission files.
// They are configured into one source file (test_locations.cpp) rather than into every
// test's compile line: a path on each compile line made every test object differ between
// two clones of the repository, and ccache could share none of them.
namespace halvorin::test {

std::filesystem::path SamplesDir(); // the real mission files (may be absent)
std::filesystem::path BinaryDir();  // the build folder: bin/, packaging/, python/
std::filesystem::path SourceDir();  // the repository

} // namespace halvorin::test
