# What `cmake --install` puts under the prefix, and the Debian package that CPack makes from it.
#
#   bin/quorix
#   share/quorix/README.html                        the manual: the program looks for ../share/quorix beside
#                                                   its bin/ (src/common/paths.cpp), so any prefix works
#   share/applications/com.mirak.quorix.desktop     the launcher entry; the program takes no file arguments,
#                                                   so it declares no file types
#   share/icons/hicolor/NxN/apps/com.mirak.quorix.png
#   share/metainfo/com.mirak.quorix.metainfo.xml
#   share/doc/quorix/copyright                      the licences of the program, the fonts and the npm
#                                                   packages that the bundle holds (resources/copyright.in)
#   share/doc/quorix/changelog.gz
#   share/man/man1/quorix.1.gz
#
# The icons are committed, made from frontend/public/logo.png (the 256 px one is that file itself):
#   convert frontend/public/logo.png -filter Lanczos -resize NxN -strip \
#           -define png:exclude-chunks=date,time resources/icons/NxN/com.mirak.quorix.png

include(GNUInstallDirs)

set(QUORIX_APP_ID com.mirak.quorix)
set(QUORIX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QUORIX_MAINTAINER "Quorix developers <maintainers@quorix.example>")

# The documents of the package, made from the project's version and the bundle's packages.
set(QUORIX_DOC ${CMAKE_BINARY_DIR}/doc)
configure_file(resources/changelog.in ${QUORIX_DOC}/changelog @ONLY)
configure_file(resources/quorix.1.in ${QUORIX_DOC}/quorix.1 @ONLY)
add_custom_command(
  OUTPUT ${QUORIX_DOC}/changelog.gz ${QUORIX_DOC}/quorix.1.gz
  # -n: no name or time stamp inside, so the same sources give the same package.
  COMMAND gzip -9 -n -k -f ${QUORIX_DOC}/changelog ${QUORIX_DOC}/quorix.1
  DEPENDS ${QUORIX_DOC}/changelog ${QUORIX_DOC}/quorix.1
  VERBATIM)
add_custom_command(
  OUTPUT ${QUORIX_DOC}/copyright
  COMMAND ${WITH_NODE} node ${CMAKE_SOURCE_DIR}/tools/debian-copyright.mjs
          ${CMAKE_SOURCE_DIR}/resources/copyright.in ${CMAKE_SOURCE_DIR}/LICENSE ${FRONTEND_PACKAGES}
          ${FRONTEND_DIR} ${QUORIX_MAINTAINER} ${QUORIX_DOC}/copyright
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/debian-copyright.mjs ${CMAKE_SOURCE_DIR}/resources/copyright.in
          ${CMAKE_SOURCE_DIR}/LICENSE ${FRONTEND_PACKAGES}
  COMMENT "Listing the licences of the program, its fonts and the bundled packages"
  VERBATIM)
add_custom_target(quorix_doc ALL DEPENDS ${QUORIX_DOC}/changelog.gz ${QUORIX_DOC}/quorix.1.gz ${QUORIX_DOC}/copyright)

install(TARGETS quorix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/README.html DESTINATION ${CMAKE_INSTALL_DATADIR}/quorix)
install(FILES resources/${QUORIX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/${QUORIX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS QUORIX_ICON_SIZES)
  install(FILES resources/icons/${size}x${size}/${QUORIX_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${QUORIX_DOC}/copyright ${QUORIX_DOC}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${QUORIX_DOC}/quorix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. Library dependencies come from dpkg-shlibdeps; the spooler tools the program starts
# by name (lp, lpstat, lpr) are added by hand, and so are the fonts that draw Chinese, Japanese, Korean and
# emoji, which a plain desktop lacks.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorix developers")
set(CPACK_PACKAGE_CONTACT "${QUORIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "label designer for thermal label printers")
# Lines of at most 80 characters, as the control file wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quorix lays out labels with text, shapes, pictures, barcodes, QR codes and"
  "tables, keeps them in a local library, exports PNG, PDF and JSON, and prints"
  "through CUPS or as TSPL, ZPL, EPL or CPCL raster jobs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quorix_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-client, cups-bsd")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-color-emoji, xdg-utils")
# Printers are CUPS queues, on this machine or on a server that the spooler tools reach.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
include(CPack)
