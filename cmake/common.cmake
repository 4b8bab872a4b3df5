# What every part of the native side shares: the argument reader, JSON text, the bridge's records, the
# result type, where the application keeps its files, UTF-8 and Base64. No GTK.

add_library(quorix_common STATIC
  src/common/args.cpp
  src/common/base64.cpp
  src/common/json_text.cpp
  src/common/paths.cpp
  src/common/records.cpp
  src/common/utf8.cpp
)
target_include_directories(quorix_common PUBLIC src)
target_link_libraries(quorix_common PUBLIC nlohmann_json::nlohmann_json PRIVATE quorix_warnings)

if(QUORIX_BUILD_TESTS)
  add_executable(quorix_common_tests
    tests/args_test.cpp
    tests/base64_test.cpp
    tests/json_text_test.cpp
    tests/utf8_test.cpp
  )
  target_link_libraries(quorix_common_tests PRIVATE quorix_common GTest::gtest_main quorix_warnings)
  gtest_discover_tests(quorix_common_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS unit)
endif()
