halvorin_test(cli_tests SOURCES cli/cli_test.cpp LIBS halvorin_cli_lib)
add_dependencies(cli_tests halvorin-cli)
