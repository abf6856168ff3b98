halvorin_test(galileo_tests SOURCES decoders/galileo_test.cpp LIBS halvorin_decoders)
halvorin_test(second_pass_tests SOURCES decoders/second_pass_test.cpp LIBS halvorin_decoders)
halvorin_test(imq_two_pass_tests SOURCES decoders/imq_two_pass_test.cpp LIBS halvorin_decoders png)
halvorin_test(viking_dtm_tests SOURCES decoders/viking_dtm_test.cpp LIBS halvorin_decoders)
halvorin_test(viking_lander_tests SOURCES decoders/viking_lander_test.cpp LIBS halvorin_decoders)
halvorin_test(viking_lander_colour_tests
  SOURCES decoders/viking_lander_colour_test.cpp pipeline/picture_readers.cpp
  LIBS halvorin_decoders png jpeg gif)
