include(${CMAKE_CURRENT_LIST_DIR}/app/about.cmake)
