# The application shell, the half without GTK: the command dispatcher and the commands it serves itself
# (splash hand-over, fonts, URLs, windows, menu events, recovery copies), the menu as data and the main
# window's grant.
# The GTK half (run, the menu bar, the application context with the embedded front end, the process
# entry) is built with the application (cmake/app.cmake).

add_library(quorix_shell STATIC
  src/shell/capabilities.cpp
  src/shell/dispatcher.cpp
  src/shell/fonts.cpp
  src/shell/menu_events.cpp
  src/shell/menu_model.cpp
  src/shell/recovery_store.cpp
  src/shell/splash.cpp
  src/shell/url.cpp
  src/shell/window.cpp
)
target_link_libraries(quorix_shell
  PUBLIC quorix_framework quorix_store quorix_print PkgConfig::GLIB
  PRIVATE PkgConfig::FONTCONFIG quorix_warnings)

# The menu's accelerators come from the program's one shortcut table, a file of the front end's that the
# page's keys and help lists are made from too; it is built into the shell, and a change configures anew.
set(QUORIX_SHORTCUT_TABLE ${CMAKE_SOURCE_DIR}/frontend/src/designer/shortcuts/shortcuts.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUORIX_SHORTCUT_TABLE})
file(READ ${QUORIX_SHORTCUT_TABLE} QUORIX_SHORTCUT_TABLE_TEXT)
configure_file(src/shell/shortcut_table.h.in ${CMAKE_BINARY_DIR}/generated/shell/shortcut_table.h @ONLY)
target_include_directories(quorix_shell PRIVATE ${CMAKE_BINARY_DIR}/generated)

if(QUORIX_BUILD_TESTS)
  add_executable(quorix_shell_tests
    tests/dispatcher_test.cpp
    tests/fonts_test.cpp
    tests/menu_test.cpp
    tests/recovery_store_test.cpp
    tests/splash_test.cpp
    tests/url_test.cpp
  )
  target_include_directories(quorix_shell_tests PRIVATE tests)
  target_compile_definitions(quorix_shell_tests PRIVATE
    QUORIX_FAKE_SPOOLER="${CMAKE_SOURCE_DIR}/tests/fake-spooler"
    QUORIX_SHORTCUT_TABLE="${QUORIX_SHORTCUT_TABLE}")
  target_link_libraries(quorix_shell_tests PRIVATE quorix_shell GTest::gtest_main quorix_warnings)
  gtest_discover_tests(quorix_shell_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS unit)
endif()
