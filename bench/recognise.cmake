# bench_recognise: "Alles erkennen" against the product's own command on the same files.
if(NOT DEFINED HALVORIN_SAMPLES_DIR)
  set(HALVORIN_SAMPLES_DIR "${PROJECT_SOURCE_DIR}/../shared/samples")
endif()
add_executable(bench_recognise recognise_bench.cpp real_corpus.cpp)
target_link_libraries(bench_recognise PRIVATE halvorin_decoders halvorin_options)
target_compile_definitions(bench_recognise PRIVATE HALVORIN_SAMPLES_DIR="${HALVORIN_SAMPLES_DIR}")
