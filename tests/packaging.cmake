# The installation: manual pages against the programs, the bash completion, cmake --install.
set(packaging_definitions
  HALVORIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  HALVORIN_VERSION="${PROJECT_VERSION}")

halvorin_test(man_page_tests
  SOURCES
    packaging/man_page.cpp
    packaging/man_pages_test.cpp
    ${PROJECT_SOURCE_DIR}/src/app/main_menu.cpp
  LIBS halvorin_cli_lib)
target_include_directories(man_page_tests PRIVATE
  ${PROJECT_SOURCE_DIR}/src/app ${PROJECT_SOURCE_DIR}/src/tools/pcdcomp)
target_compile_definitions(man_page_tests PRIVATE ${packaging_definitions})
add_dependencies(man_page_tests halvorin-cli pcdcomp halvorin_man_pages)

halvorin_test(completion_tests SOURCES packaging/completion_test.cpp packaging/interactive_bash.cpp)
target_compile_definitions(completion_tests PRIVATE ${packaging_definitions})
add_dependencies(completion_tests halvorin-cli)

# Installs the whole build, so everything it installs must be built first.
halvorin_test(install_tests SOURCES packaging/install_test.cpp)
target_compile_definitions(install_tests PRIVATE ${packaging_definitions}
  HALVORIN_CMAKE_COMMAND="${CMAKE_COMMAND}"
  HALVORIN_HAVE_WINDOW=$<BOOL:${HALVORIN_BUILD_APP}>)
add_dependencies(install_tests halvorin-cli pcdcomp halvorin_man_pages halvorin_changelog)
if(HALVORIN_BUILD_APP)
  add_dependencies(install_tests halvorin)
endif()

halvorin_test(test_progress_tests SOURCES packaging/test_progress_test.cpp)
target_compile_definitions(test_progress_tests PRIVATE ${packaging_definitions})
