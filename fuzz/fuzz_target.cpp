// One libFuzzer target; HALVORIN_FUZZ_TARGET names the reader it runs (fuzz_harness.h).
#include "fuzz_harness.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        halvorin::fuzz::RunTarget(HALVORIN_FUZZ_TARGET, {data, size});
    } catch (const halvorin::fuzz::Finding& finding) {
        // libFuzzer keeps the input of any abort: a broken promise is a crash to it.
        std::fprintf(stderr, "finding: %s\n", finding.what());
        std::abort();
    }
    return 0;
}
