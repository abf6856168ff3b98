halvorin_test(imq_tests
  SOURCES
    imq/decompress_test.cpp
    imq/decompression_record_test.cpp
    imq/huffman_tree_test.cpp
    imq/imq_label_test.cpp
    imq/line_decoder_test.cpp
    imq/record_reader_test.cpp
    imq/round_trip_test.cpp
    imq/side_file_record_test.cpp
    imq/test_encoder.cpp
  LIBS halvorin_imq_record)

# Runs the built program, so it must be there first.
halvorin_test(pcdcomp_tests
  SOURCES
    imq/pcdcomp_test.cpp
    imq/test_encoder.cpp
  LIBS halvorin_imq)
add_dependencies(pcdcomp_tests pcdcomp)
