halvorin_test(galileo_tests SOURCES decoders/galileo_test.cpp LIBS halvorin_decoders)
halvorin_test(second_pass_tests SOURCES decoders/second_pass_test.cpp LIBS halvorin_decoders)
halvorin_test(imq_two_pass_tests SOURCES decoders/imq_two_pass_test.cpp LIBS halvorin_decoders PNG::PNG)
halvorin_test(decoder_support_tests
  SOURCES decoders/support/companions_test.cpp decoders/support/draw_image_test.cpp
          decoders/support/geometry_test.cpp decoders/support/input_file_test.cpp
          decoders/support/row_layout_test.cpp decoders/support/samples_test.cpp
          decoders/support/side_files_test.cpp
  LIBS halvorin_decoder_support)
halvorin_test(damaged_files_tests SOURCES decoders/damaged_files_test.cpp LIBS halvorin_decoders)
halvorin_test(decompression_commands_tests SOURCES decoders/decompression_commands_test.cpp
              LIBS halvorin_decoders)
halvorin_test(ebcdic_tests SOURCES decoders/support/ebcdic_test.cpp LIBS halvorin_decoder_support)
halvorin_test(mariner_tests
  SOURCES decoders/mariner_test.cpp decoders/mariner_commands_test.cpp pipeline/picture_readers.cpp
  LIBS halvorin_decoders PNG::PNG JPEG::JPEG GIF::GIF)
