# bench_stretch: the percentile stretch's histogram pass against converting a real frame.
if(NOT DEFINED HALVORIN_SAMPLES_DIR)
  set(HALVORIN_SAMPLES_DIR "${PROJECT_SOURCE_DIR}/../shared/samples")
endif()
add_executable(bench_stretch stretch_bench.cpp)
target_link_libraries(bench_stretch PRIVATE halvorin_decoders halvorin_options)
target_compile_definitions(bench_stretch PRIVATE HALVORIN_SAMPLES_DIR="${HALVORIN_SAMPLES_DIR}")
