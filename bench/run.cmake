# galileo_corpus: a corpus of frames on disk for whole halvorin-cli runs (bench/run.sh,
# bench/compare.sh). bench_run: a whole run in-process against encoding alone and against
# libdeflate alone on the filtered rows.
if(NOT DEFINED HALVORIN_SAMPLES_DIR)
  set(HALVORIN_SAMPLES_DIR "${PROJECT_SOURCE_DIR}/../shared/samples")
endif()
add_executable(galileo_corpus galileo_corpus.cpp real_corpus.cpp)
target_link_libraries(galileo_corpus PRIVATE halvorin_options)
target_compile_definitions(galileo_corpus PRIVATE HALVORIN_SAMPLES_DIR="${HALVORIN_SAMPLES_DIR}")
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
add_executable(bench_run run_main.cpp deflate_floor.cpp real_corpus.cpp)
target_link_libraries(bench_run PRIVATE halvorin_decoders halvorin_options PkgConfig::BENCH_LIBDEFLATE)
target_compile_definitions(bench_run PRIVATE HALVORIN_SAMPLES_DIR="${HALVORIN_SAMPLES_DIR}")
# file_work: the file system's share of a run of small frames (docs/performance.md).
add_executable(file_work file_work.cpp)
target_link_libraries(file_work PRIVATE halvorin_options)
