halvorin_test(galileo_tests SOURCES decoders/galileo_test.cpp LIBS halvorin_decoders)
halvorin_test(second_pass_tests SOURCES decoders/second_pass_test.cpp LIBS halvorin_decoders)
halvorin_test(imq_two_pass_tests SOURCES decoders/imq_two_pass_test.cpp LIBS halvorin_decoders png)
halvorin_test(decompression_commands_tests SOURCES decoders/decompression_commands_test.cpp
              LIBS halvorin_decoders)
