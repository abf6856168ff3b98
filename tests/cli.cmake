halvorin_test(cli_tests SOURCES cli/cli_test.cpp cli/cli_listing_test.cpp pipeline/picture_readers.cpp
              LIBS halvorin_cli_lib PNG::PNG JPEG::JPEG GIF::GIF)
add_dependencies(cli_tests halvorin-cli)
halvorin_test(pds_cli_tests SOURCES cli/pds_commands_test.cpp pipeline/picture_readers.cpp
              LIBS halvorin_cli_lib PNG::PNG JPEG::JPEG GIF::GIF)
halvorin_test(vicar_cli_tests SOURCES cli/vicar_cli_test.cpp pipeline/picture_readers.cpp
              LIBS halvorin_cli_lib PNG::PNG JPEG::JPEG GIF::GIF)
halvorin_test(viking_cli_tests SOURCES cli/viking_cli_test.cpp pipeline/picture_readers.cpp
              LIBS halvorin_cli_lib PNG::PNG JPEG::JPEG GIF::GIF)
halvorin_test(mariner_cli_tests SOURCES cli/mariner_cli_test.cpp pipeline/picture_readers.cpp
              LIBS halvorin_cli_lib PNG::PNG JPEG::JPEG GIF::GIF)
halvorin_test(archive_cli_tests SOURCES cli/cli_archive_test.cpp cli/cli_archive_parts_test.cpp
              LIBS halvorin_cli_lib)
add_dependencies(archive_cli_tests halvorin-cli)
halvorin_test(archive_scheduler_tests SOURCES cli/archive_scheduler_test.cpp)
add_dependencies(archive_scheduler_tests halvorin-cli)
# Two full runs of two thousand files on a shared machine: more than ctest's usual bound.
set_tests_properties(archive_scheduler_tests PROPERTIES TIMEOUT 900)
