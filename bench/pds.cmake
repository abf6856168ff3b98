# pds_corpus: corpora of the PDS-labelled products for whole runs (bench/pds_run.sh).
add_executable(pds_corpus pds_corpus.cpp)
target_link_libraries(pds_corpus PRIVATE halvorin_options)
# pds_encode: the same pictures decoded and PNG-encoded in memory, encoding timed alone.
add_executable(pds_encode pds_encode.cpp)
target_link_libraries(pds_encode PRIVATE halvorin_decoders halvorin_pipeline halvorin_options)
