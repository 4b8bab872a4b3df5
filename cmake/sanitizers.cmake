# Checked builds of the native code, in a build folder of their own (scripts/sanitize.sh):
#   QUORIX_SANITIZE   AddressSanitizer and UndefinedBehaviorSanitizer on everything; any finding aborts.
#   QUORIX_BUILD_FUZZ the libFuzzer targets of fuzz/, which need clang; everything is then also built with
#                     coverage for the fuzzer (harmless to the tests, which link no fuzzer).

option(QUORIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUORIX_BUILD_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(QUORIX_SANITIZE)
  set(QUORIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${QUORIX_SANITIZER_FLAGS})
  add_link_options(${QUORIX_SANITIZER_FLAGS})
endif()

set(QUORIX_CAN_FUZZ OFF)
if(QUORIX_BUILD_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(QUORIX_CAN_FUZZ ON)
    add_compile_options(-fsanitize=fuzzer-no-link)
  else()
    message(STATUS "Fuzz targets skipped: they need clang, and the C++ compiler is ${CMAKE_CXX_COMPILER_ID}")
  endif()
endif()
