# bench_mariner: whole Mariner runs in-process against encoding the same pictures alone,
# over a made-up corpus (no real Mariner file is at hand).
add_executable(bench_mariner mariner_bench.cpp mariner_frames.cpp)
target_link_libraries(bench_mariner PRIVATE halvorin_decoders halvorin_options)
