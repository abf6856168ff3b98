# bench_imq: decompression throughput of src/imq on the real samples (docs/performance.md).
add_executable(bench_imq imq_bench.cpp)
target_link_libraries(bench_imq PRIVATE halvorin_imq halvorin_options)
if(NOT DEFINED HALVORIN_SAMPLES_DIR)
  set(HALVORIN_SAMPLES_DIR "${PROJECT_SOURCE_DIR}/../shared/samples")
endif()
target_compile_definitions(bench_imq PRIVATE HALVORIN_SAMPLES_DIR="${HALVORIN_SAMPLES_DIR}")
