# The inputs fuzzing found, replayed through the fuzz harness (built without libFuzzer).
halvorin_test(fuzz_replay_tests SOURCES fuzz/replay_test.cpp
              LIBS halvorin_fuzz_harness halvorin_decoders)
target_compile_definitions(fuzz_replay_tests PRIVATE
  HALVORIN_FUZZ_FINDINGS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/findings")
