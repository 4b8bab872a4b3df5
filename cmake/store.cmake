# src/store: the label library's store, one SQLite file (database, schema and migration, the commands'
# bodies), its RAII layer over libsqlite3 and its UTC time stamps.

add_library(quorix_store STATIC
  src/store/database.cpp
  src/store/sqlite.cpp
  src/store/utc_clock.cpp
)
target_link_libraries(quorix_store PUBLIC quorix_common PkgConfig::SQLITE PRIVATE quorix_warnings)

if(QUORIX_BUILD_TESTS)
  # Child process of the multi-process tests: saves in a loop and reports each answered save.
  add_executable(quorix_store_test_writer tests/database_writer_main.cpp)
  target_link_libraries(quorix_store_test_writer PRIVATE quorix_store quorix_warnings)

  add_executable(quorix_store_tests
    tests/database_clock_test.cpp
    tests/database_sqlite_test.cpp
    tests/database_schema_test.cpp
    tests/database_write_test.cpp
    tests/database_read_test.cpp
    tests/database_process_test.cpp
  )
  target_link_libraries(quorix_store_tests PRIVATE quorix_store GTest::gtest_main quorix_warnings)
  target_compile_definitions(quorix_store_tests PRIVATE
    QUORIX_STORE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/store"
    QUORIX_STORE_TEST_WRITER="$<TARGET_FILE:quorix_store_test_writer>"
  )
  add_dependencies(quorix_store_tests quorix_store_test_writer)
  gtest_discover_tests(quorix_store_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS unit)
endif()

if(QUORIX_BUILD_BENCH)
  # Timing program; bench/store_bench.py runs it and the sqlite3 shell on the same file.
  add_executable(quorix_store_bench bench/store_bench.cpp)
  target_link_libraries(quorix_store_bench PRIVATE quorix_store quorix_warnings)
endif()
