# bench_encode: speed and size of the picture writers (docs/performance.md).
find_package(PNG REQUIRED)
add_executable(bench_encode
  encode_libpng.cpp
  encode_main.cpp
  encode_pictures.cpp)
target_link_libraries(bench_encode PRIVATE halvorin_pipeline PNG::PNG halvorin_options)
