// The libFuzzer program of every reader: HALVORIN_FUZZ_TARGET names the one it runs
// (fuzz_harness.h), "list" prints them all. A new command gets its target from the table.
#include "fuzz_harness.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Set once, before the first input.
std::string& Target() {
    static std::string target;
    return target;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    const char* wanted = std::getenv("HALVORIN_FUZZ_TARGET");
    const auto names = halvorin::fuzz::TargetNames();
    if (wanted && std::string(wanted) == "list") {
        for (const std::string& name : names) std::printf("%s\n", name.c_str());
        std::exit(0);
    }
    if (!wanted || std::find(names.begin(), names.end(), wanted) == names.end()) {
        std::fprintf(stderr,
                     "set HALVORIN_FUZZ_TARGET to one of the targets (\"list\" names them)\n");
        std::exit(2);
    }
    Target() = wanted;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        halvorin::fuzz::RunTarget(Target(), {data, size});
    } catch (const halvorin::fuzz::Finding& finding) {
        // libFuzzer keeps the input of any abort: a broken promise is a crash to it.
        std::fprintf(stderr, "finding: %s\n", finding.what());
        std::abort();
    }
    return 0;
}
