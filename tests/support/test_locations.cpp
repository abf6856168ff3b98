/*
 * Turns the paths the build defines as macros into filesystem paths for the tests.
 */
#include "test_locations.h"

namespace halvorin::test {

std::filesystem::path SamplesDir() {
    return HALVORIN_SAMPLES_DIR;
}

std::filesystem::path BinaryDir() {
    return HALVORIN_BINARY_DIR;
}

std::filesystem::path SourceDir() {
    return HALVORIN_SOURCE_DIR;
}

} // namespace halvorin::test
