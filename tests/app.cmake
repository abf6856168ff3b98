include(${CMAKE_CURRENT_LIST_DIR}/app/about.cmake)

halvorin_test(app_tests
  SOURCES
    app/app_qt_app.cpp
    app/failure_list_test.cpp
    app/form_placement_test.cpp
    app/ini_file_test.cpp
    app/main_window_test.cpp
    app/no_display_test.cpp
    app/colour_preview_test.cpp
    app/command_reach_test.cpp
    app/picture_image_test.cpp
    app/results_view_test.cpp
    app/run_wiring_test.cpp
    app/run_end_test.cpp
    app/run_summary_text_test.cpp
    app/run_worker_test.cpp
    app/settings_paths_test.cpp
    app/status_line_test.cpp
    app/stored_options_test.cpp
  LIBS halvorin_app_core halvorin_cli_lib)
# The start without a display runs the program itself.
add_dependencies(app_tests halvorin)
# The run worker's threads alone: the ThreadSanitizer build makes this without the window.
halvorin_test(run_worker_tests SOURCES app/gui_app.cpp app/run_worker_threads_test.cpp
              LIBS halvorin_run_worker)
