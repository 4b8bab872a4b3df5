# The front end is built with npm and embedded into the executable; the GTK and WebKit side links it.

pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
find_program(NPM npm REQUIRED)

set(FRONTEND_DIR ${CMAKE_SOURCE_DIR}/frontend)
set(FRONTEND_DIST ${CMAKE_BINARY_DIR}/frontend-dist)
file(GLOB_RECURSE FRONTEND_SOURCES CONFIGURE_DEPENDS
  ${FRONTEND_DIR}/src/* ${FRONTEND_DIR}/public/*)
set(FRONTEND_INPUTS ${FRONTEND_SOURCES}
  ${FRONTEND_DIR}/index.html ${FRONTEND_DIR}/package.json ${FRONTEND_DIR}/package-lock.json
  ${FRONTEND_DIR}/vite.config.ts ${FRONTEND_DIR}/tsconfig.json)

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/frontend-deps.stamp
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/frontend-deps.sh
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/frontend-deps.stamp
  DEPENDS ${FRONTEND_DIR}/package-lock.json ${FRONTEND_DIR}/package.json
  COMMENT "Installing the front end's packages"
  VERBATIM)

option(QUORIX_FRONTEND_TYPECHECK "Type-check the front end before bundling it" ON)
set(FRONTEND_TYPECHECK_COMMAND)
if(QUORIX_FRONTEND_TYPECHECK)
  set(FRONTEND_TYPECHECK_COMMAND COMMAND npx tsc --noEmit -p .)
endif()

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/frontend-dist.stamp
  ${FRONTEND_TYPECHECK_COMMAND}
  COMMAND npx vite build --logLevel warn --outDir ${FRONTEND_DIST} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/frontend-dist.stamp
  DEPENDS ${FRONTEND_INPUTS} ${CMAKE_BINARY_DIR}/frontend-deps.stamp
  WORKING_DIRECTORY ${FRONTEND_DIR}
  COMMENT "Building the front end"
  VERBATIM)

add_executable(embedgen tools/embedgen.cpp)
target_link_libraries(embedgen PRIVATE PkgConfig::BROTLIENC PkgConfig::BROTLIDEC quorix_warnings)

set(GENERATED_ASSETS ${CMAKE_BINARY_DIR}/generated/assets_table.cpp)
add_custom_command(
  OUTPUT ${GENERATED_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND embedgen ${FRONTEND_DIST} ${GENERATED_ASSETS}
  DEPENDS embedgen ${CMAKE_BINARY_DIR}/frontend-dist.stamp
  COMMENT "Embedding the front end"
  VERBATIM)

# The application context (windows, access list, the embedded front end), fixed at build time.
add_library(quorix_assets STATIC ${GENERATED_ASSETS} src/shell/context.cpp)
target_link_libraries(quorix_assets PUBLIC quorix_shell)

# The framework's GTK half: the app and its builder, the windows and web views, the save dialog.
add_library(quorix_framework_gtk STATIC
  src/framework/app.cpp
  src/framework/dialog_plugin.cpp
  src/framework/gtk_shell.cpp
)
target_link_libraries(quorix_framework_gtk
  PUBLIC quorix_framework PkgConfig::GTK PkgConfig::WEBKIT
  PRIVATE quorix_warnings)

# The shell's GTK half: run (builder, setup hook, splash hand-over) and the menu bar.
add_library(quorix_shell_gtk STATIC
  src/shell/lib.cpp
  src/shell/menu.cpp
)
target_link_libraries(quorix_shell_gtk
  PUBLIC quorix_shell quorix_assets quorix_framework_gtk
  PRIVATE quorix_warnings)

add_executable(quorix src/shell/main.cpp)
target_link_libraries(quorix PRIVATE quorix_shell_gtk quorix_warnings)

# The user manual sits beside the executable in a build tree and in share/quorix once installed.
add_custom_command(TARGET quorix POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/resources/README.html
          $<TARGET_FILE_DIR:quorix>/README.html
  VERBATIM)
include(cmake/install.cmake)

if(QUORIX_BUILD_TESTS)
  find_program(XVFB_RUN xvfb-run REQUIRED)
  add_executable(quorix_gui_tests tests/gui/shell_test.cpp)
  target_link_libraries(quorix_gui_tests PRIVATE quorix_shell_gtk GTest::gtest_main quorix_warnings)
  # Needs an X server: each run gets its own Xvfb.
  add_test(NAME gui.shell COMMAND ${XVFB_RUN} -a -s "-screen 0 1400x900x24" $<TARGET_FILE:quorix_gui_tests>)
  set_tests_properties(gui.shell PROPERTIES TIMEOUT 120 LABELS gui)
  add_executable(quorix_gui_recovery_tests tests/gui/recovery_test.cpp)
  target_link_libraries(quorix_gui_recovery_tests PRIVATE quorix_shell_gtk GTest::gtest_main quorix_warnings)
  add_test(NAME gui.recovery COMMAND ${XVFB_RUN} -a -s "-screen 0 1400x900x24" $<TARGET_FILE:quorix_gui_recovery_tests>)
  set_tests_properties(gui.recovery PROPERTIES TIMEOUT 180 LABELS gui)
  # Offers a link or a text to drag onto the application, for the end-to-end tests.
  add_executable(quorix_drag_source tests/tools/drag_source.cpp)
  target_link_libraries(quorix_drag_source PRIVATE PkgConfig::GTK quorix_warnings)
endif()

if(QUORIX_BUILD_BENCH)
  # The peer of bench/startup_bench.mjs: a bare web view on the same engine.
  add_executable(quorix_webview_peer bench/webview_peer.cpp)
  target_link_libraries(quorix_webview_peer PRIVATE PkgConfig::GTK PkgConfig::WEBKIT quorix_warnings)
endif()
