# The installation: manual pages against the programs, the bash completion, cmake --install.
set(packaging_definitions HALVORIN_VERSION="${PROJECT_VERSION}")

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
# The Python module, installed below the prefix; a sanitizer build's only loads into an
# interpreter that preloads the sanitizer's runtime.
set(python_module "")
if(HALVORIN_PYTHON)
  set(python_module "${HALVORIN_PYTHON_SITE_PACKAGES}/$<TARGET_FILE_NAME:halvorin_python>")
  add_dependencies(install_tests halvorin_python)
endif()
set(python_loadable $<NOT:$<OR:$<BOOL:${HALVORIN_SANITIZE}>,$<BOOL:${HALVORIN_SANITIZE_THREAD}>>>)
target_compile_definitions(install_tests PRIVATE HALVORIN_PYTHON_MODULE="${python_module}"
  HALVORIN_PYTHON_LOADABLE=${python_loadable}
  HALVORIN_PYTHON_EXECUTABLE="${HALVORIN_PYTHON_EXECUTABLE}")

halvorin_test(test_progress_tests SOURCES packaging/test_progress_test.cpp)
target_compile_definitions(test_progress_tests PRIVATE ${packaging_definitions})
