# Debian's hardening of compiled code, taken from dpkg-buildflags as a Debian package build would have it
# (with hardening=+all: fortified functions, the stack protector, format checks, read-only relocations
# bound at start). Only the hardening flags are taken: optimisation and debug information stay the build
# type's. Left out of the sanitizer build, whose checks fortification would stand in front of.

option(QUORIX_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)

if(QUORIX_HARDENING AND NOT QUORIX_SANITIZE)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (Debian package dpkg-dev) gives the hardening flags; "
                        "scripts/install-deps.sh installs it, or configure with -DQUORIX_HARDENING=OFF")
  endif()
  set(QUORIX_HARDENING_COMPILE)
  set(QUORIX_HARDENING_LINK)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-(O|g|ffile-prefix-map|fdebug-prefix-map)")
        continue()
      elseif(kind STREQUAL LDFLAGS)
        list(APPEND QUORIX_HARDENING_LINK ${flag})
      elseif(flag MATCHES "^-D_FORTIFY_SOURCE")
        # Fortification needs the optimiser; an unoptimised build would only warn about it.
        list(APPEND QUORIX_HARDENING_COMPILE $<$<NOT:$<CONFIG:Debug>>:${flag}>)
      else()
        list(APPEND QUORIX_HARDENING_COMPILE ${flag})
      endif()
    endforeach()
  endforeach()
  add_compile_options(${QUORIX_HARDENING_COMPILE})
  add_link_options(${QUORIX_HARDENING_LINK})
  message(STATUS "Hardening: ${QUORIX_HARDENING_COMPILE} ${QUORIX_HARDENING_LINK}")
endif()
