# src/print: printer discovery, decoding the label picture, raster jobs in four printer languages, and
# handing jobs to the spooler.

add_library(quorix_print STATIC
  src/print/job_file.cpp
  src/print/label_image.cpp
  src/print/picture.cpp
  src/print/png_codec.cpp
  src/print/printers.cpp
  src/print/printing.cpp
  src/print/printing_cross_platform.cpp
  src/print/printing_cups.cpp
  src/print/printing_tools.cpp
  src/print/process.cpp
  src/print/protocol_printing.cpp
  src/print/queue_details.cpp
  src/print/raster_jobs.cpp
  src/print/raw_submission.cpp
  src/print/spooler_args.cpp
  src/print/text.cpp
)
# libcups asks a queue what it prints at: the spooler tools do not tell (lpoptions reads a queue's PPD only
# through the server's TCP port).
find_package(Cups REQUIRED)
target_link_libraries(quorix_print PUBLIC quorix_common PRIVATE PkgConfig::PNG Cups::Cups quorix_warnings)

if(QUORIX_BUILD_TESTS)
  set(QUORIX_PRINT_TEST_DEFS
    QUORIX_FAKE_SPOOLER_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/fake-spooler"
    QUORIX_PRINT_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/print"
    QUORIX_CUPS_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/scripts/cups-test-server.sh")

  # Headless: pictures, jobs, argument reading, and the spooler tools replaced by fakes on PATH.
  add_executable(quorix_print_tests
    tests/print_decode_test.cpp
    tests/print_jobs_test.cpp
    tests/print_text_test.cpp
    tests/print_discovery_test.cpp
    tests/print_spooler_test.cpp
    tests/print_protocol_test.cpp
    tests/print_test_support.cpp
  )
  target_compile_definitions(quorix_print_tests PRIVATE ${QUORIX_PRINT_TEST_DEFS})
  target_link_libraries(quorix_print_tests PRIVATE quorix_print PkgConfig::PNG GTest::gtest_main quorix_warnings)
  gtest_discover_tests(quorix_print_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS unit)

  # Against a private cupsd started by the fixture below: what a printer behind the queue receives.
  set(QUORIX_CUPS_TEST_DIR "${CMAKE_CURRENT_BINARY_DIR}/cups-test")
  add_executable(quorix_print_cups_tests
    tests/print_cups_test.cpp
    tests/print_test_support.cpp
  )
  target_compile_definitions(quorix_print_cups_tests PRIVATE ${QUORIX_PRINT_TEST_DEFS})
  target_link_libraries(quorix_print_cups_tests PRIVATE quorix_print PkgConfig::PNG GTest::gtest_main quorix_warnings)

  # Reads a job that reached a queue back into its dots, for the end-to-end printing test.
  add_executable(quorix_job_dots tests/tools/job_dots.cpp tests/print_test_support.cpp)
  target_include_directories(quorix_job_dots PRIVATE tests)
  target_compile_definitions(quorix_job_dots PRIVATE ${QUORIX_PRINT_TEST_DEFS})
  target_link_libraries(quorix_job_dots PRIVATE quorix_print PkgConfig::PNG GTest::gtest quorix_warnings)
  add_test(NAME print_cups_server_start
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/cups-test-server.sh start ${QUORIX_CUPS_TEST_DIR})
  add_test(NAME print_cups_server_stop
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/cups-test-server.sh stop ${QUORIX_CUPS_TEST_DIR})
  set_tests_properties(print_cups_server_start PROPERTIES FIXTURES_SETUP print_cups TIMEOUT 60 LABELS cups)
  set_tests_properties(print_cups_server_stop PROPERTIES FIXTURES_CLEANUP print_cups TIMEOUT 60 LABELS cups)
  # A checkout in a home that others cannot enter (root's /root on a plain machine), with TMPDIR as it is and
  # with TMPDIR out of reach as well (a private folder of mktemp -d): the server's driver helper and
  # filters, which run as the lp user, still reach its folders, and a driver queue can be made.
  foreach(tmpdir IN ITEMS "as_it_is" "out_of_reach")
    add_test(NAME print_cups_server_in_a_folder_others_cannot_enter_tmpdir_${tmpdir}
      COMMAND bash -c "set -e; d=$(mktemp -d); trap '\"$0\" stop \"$d/cups\"; rm -rf \"$d\"' EXIT; chmod 0700 \"$d\";
                       if [ \"$1\" = out_of_reach ]; then export TMPDIR=\"$d\"; fi;
                       \"$0\" start \"$d/cups\"; \"$0\" add-queue \"$d/cups\" zebra drv:///sample.drv/zebra.ppd Resolution=203dpi;
                       CUPS_SERVER=\"$d/cups/run/cups.sock\" lpstat -v zebra"
              ${CMAKE_CURRENT_SOURCE_DIR}/scripts/cups-test-server.sh ${tmpdir})
    set_tests_properties(print_cups_server_in_a_folder_others_cannot_enter_tmpdir_${tmpdir} PROPERTIES
      TIMEOUT 90 LABELS cups)
  endforeach()
  gtest_discover_tests(quorix_print_cups_tests DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 120 LABELS cups FIXTURES_REQUIRED print_cups
               ENVIRONMENT "QUORIX_CUPS_TEST_DIR=${QUORIX_CUPS_TEST_DIR}")

  # The same tests once more as a user with printers of their own runs them: the default "lbl" (a queue of
  # the private server, so that it would show) in ~/.cups/lpoptions, in the tools' configuration folder, in
  # LPDEST and in PRINTER, and CUPS_SERVER and client.conf naming another server. None of it may reach a test.
  set(QUORIX_FOREIGN_CUPS_USER "${CMAKE_CURRENT_BINARY_DIR}/cups-foreign-user")
  file(WRITE "${QUORIX_FOREIGN_CUPS_USER}/home/.cups/lpoptions" "Default lbl\n")
  file(WRITE "${QUORIX_FOREIGN_CUPS_USER}/cups/lpoptions" "Default lbl\n")
  file(WRITE "${QUORIX_FOREIGN_CUPS_USER}/cups/client.conf" "ServerName ${QUORIX_FOREIGN_CUPS_USER}/no-such.sock\n")
  add_test(NAME print_cups_tests_for_a_user_with_printers_of_their_own
    COMMAND sh -c "\"$0\" add-queue \"$1\" lbl && exec \"$2\""
            ${CMAKE_CURRENT_SOURCE_DIR}/scripts/cups-test-server.sh ${QUORIX_CUPS_TEST_DIR}
            $<TARGET_FILE:quorix_print_cups_tests>)
  set_tests_properties(print_cups_tests_for_a_user_with_printers_of_their_own PROPERTIES
    TIMEOUT 300 LABELS cups FIXTURES_REQUIRED print_cups
    ENVIRONMENT "QUORIX_CUPS_TEST_DIR=${QUORIX_CUPS_TEST_DIR};HOME=${QUORIX_FOREIGN_CUPS_USER}/home;CUPS_SERVERROOT=${QUORIX_FOREIGN_CUPS_USER}/cups;LPDEST=lbl;PRINTER=lbl;CUPS_SERVER=${QUORIX_FOREIGN_CUPS_USER}/no-such.sock")
endif()

if(QUORIX_BUILD_BENCH)
  add_executable(quorix_print_bench bench/print_bench.cpp)
  target_link_libraries(quorix_print_bench PRIVATE quorix_print PkgConfig::PNG quorix_warnings)
endif()
