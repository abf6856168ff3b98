# bench_viking: corpora and encoding-alone figures for the Viking commands; bench/viking_run.sh
# times whole halvorin-cli runs over them (docs/performance.md).
add_executable(bench_viking viking_bench.cpp)
target_link_libraries(bench_viking PRIVATE halvorin_decoders halvorin_options)
