halvorin_test(about_tests
  SOURCES
    app/about_qt_app.cpp
    app/about_helpers_test.cpp
    app/about_fetch_test.cpp
    app/about_test.cpp
  LIBS halvorin_about)
