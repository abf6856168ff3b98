halvorin_test(galileo_tests SOURCES decoders/galileo_test.cpp LIBS halvorin_decoders)
halvorin_test(second_pass_tests SOURCES decoders/second_pass_test.cpp LIBS halvorin_decoders)
halvorin_test(imq_two_pass_tests SOURCES decoders/imq_two_pass_test.cpp LIBS halvorin_decoders png)
halvorin_test(ebcdic_tests SOURCES decoders/ebcdic_test.cpp LIBS halvorin_decoders)
halvorin_test(mariner_tests
  SOURCES decoders/mariner_test.cpp decoders/mariner_commands_test.cpp pipeline/picture_readers.cpp
  LIBS halvorin_decoders png jpeg gif)
