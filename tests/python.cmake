# The Python module's tests (pytest, tests/python): the module against the CLI on the real
# mission files. They read the module and the CLI from this build.
add_test(NAME python_module
         COMMAND ${HALVORIN_PYTHON_EXECUTABLE} -m pytest -q -p no:cacheprovider
                 ${CMAKE_CURRENT_SOURCE_DIR}/python)
set_tests_properties(python_module PROPERTIES ENVIRONMENT
  "HALVORIN_PYTHON_PATH=${PROJECT_BINARY_DIR}/python;HALVORIN_CLI=$<TARGET_FILE:halvorin-cli>;HALVORIN_SAMPLES_DIR=${HALVORIN_SAMPLES_DIR}")
