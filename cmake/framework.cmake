# Our web-view application framework, the half without GTK: access list, asset lookup, bridge routing,
# plug-in commands, events, the file-system scope, text for the page's scripts and the async runtime. The
# GTK half (app, windows, dialogs) is built with the application (cmake/app.cmake).

add_library(quorix_framework STATIC
  src/framework/acl.cpp
  src/framework/assets.cpp
  src/framework/bridge.cpp
  src/framework/core_plugins.cpp
  src/framework/event_bus.cpp
  src/framework/fs_scope.cpp
  src/framework/js_string.cpp
  src/framework/runtime.cpp
  src/framework/window_geometry.cpp
  src/framework/window_life.cpp
  src/framework/life_messages.cpp
  src/framework/process_stats.cpp
)
target_link_libraries(quorix_framework
  PUBLIC quorix_common Threads::Threads
  PRIVATE PkgConfig::BROTLIDEC quorix_warnings)

if(QUORIX_BUILD_TESTS)
  # The access list and the bridge are tried with the main window's real grant, which the shell holds.
  add_executable(quorix_framework_tests
    tests/acl_test.cpp
    tests/assets_test.cpp
    tests/bridge_test.cpp
    tests/js_string_test.cpp
    tests/owned_test.cpp
    tests/runtime_test.cpp
    tests/window_geometry_test.cpp
    tests/window_life_test.cpp
  )
  target_include_directories(quorix_framework_tests PRIVATE tests)
  target_link_libraries(quorix_framework_tests
    PRIVATE quorix_framework quorix_shell PkgConfig::BROTLIENC GTest::gtest_main quorix_warnings)
  gtest_discover_tests(quorix_framework_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS unit)
endif()
