# The main window, the settings module and start-up. Included from CMakeLists.txt.

# The run away from the window's thread, a library of its own so that the ThreadSanitizer
# build makes it (and its test) without the rest of the window.
add_library(halvorin_run_worker STATIC picture_image.cpp run_worker.cpp)
target_include_directories(halvorin_run_worker PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(halvorin_run_worker
  PUBLIC Qt6::Gui Qt6::Concurrent halvorin_pipeline halvorin_decoders
  PRIVATE halvorin_options)

add_library(halvorin_app_core STATIC
  display_image.cpp
  failure_dialog.cpp
  failure_list.cpp
  folder_pictures.cpp
  form_placement.cpp
  ini_file.cpp
  main_menu.cpp
  main_window.cpp
  main_window_menu.cpp
  main_window_run.cpp
  main_window_status.cpp
  natural_order.cpp
  picture_view.cpp
  problem_text.cpp
  qt_translations.cpp
  results_model.cpp
  results_panel.cpp
  run_summary_text.cpp
  script_watch.cpp
  settings_paths.cpp
  shell.cpp
  status_line.cpp
  stored_options.cpp
  thumbnail_cache.cpp
  user_language.cpp
  users_file.cpp
)
target_include_directories(halvorin_app_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(halvorin_app_core
  PUBLIC Qt6::Widgets Qt6::Concurrent halvorin_run_worker halvorin_pipeline halvorin_decoders
         halvorin_build_settings
  PRIVATE halvorin_options)
target_link_libraries(halvorin_app_core PUBLIC halvorin_about)
target_compile_definitions(halvorin_app_core PUBLIC HALVORIN_HAVE_ABOUT)

add_executable(halvorin main.cpp)
qt_add_resources(halvorin halvorin_icons PREFIX "/" BASE icons FILES icons/halvorin.png)
target_link_libraries(halvorin PRIVATE halvorin_app_core halvorin_options)

install(TARGETS halvorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES halvorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon theme's sizes, each scaled once from the 256-pixel picture: menus and panels
# take the one that fits instead of scaling the large one down on every start.
install(FILES icons/halvorin.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
foreach(size 16 22 24 32 48 64 128)
  install(FILES icons/halvorin-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME halvorin.png)
endforeach()
