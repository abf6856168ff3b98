# bench_encode: speed and size of the picture writers (docs/performance.md).
find_package(PNG REQUIRED)
add_executable(bench_encode
  encode_libpng.cpp
  encode_main.cpp
  encode_pictures.cpp
  encode_samples.cpp)
target_link_libraries(bench_encode PRIVATE halvorin_pipeline PNG::PNG halvorin_options)
if(NOT DEFINED HALVORIN_SAMPLES_DIR)
  set(HALVORIN_SAMPLES_DIR "${PROJECT_SOURCE_DIR}/../shared/samples")
endif()
target_compile_definitions(bench_encode PRIVATE HALVORIN_SAMPLES_DIR="${HALVORIN_SAMPLES_DIR}")
