# vicar_corpus: corpora of real Cassini and Voyager cleaned frames for bench_run --corpus.
if(NOT DEFINED HALVORIN_SAMPLES_DIR)
  set(HALVORIN_SAMPLES_DIR "${PROJECT_SOURCE_DIR}/../shared/samples")
endif()
add_executable(vicar_corpus vicar_corpus.cpp)
target_link_libraries(vicar_corpus PRIVATE halvorin_options)
target_compile_definitions(vicar_corpus PRIVATE HALVORIN_SAMPLES_DIR="${HALVORIN_SAMPLES_DIR}")
