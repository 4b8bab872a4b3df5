# What `cmake --install` puts under the prefix, and the Debian package that CPack makes from it.
#
#   bin/quorix
#   share/quorix/README.html                        the manual: the program looks for ../share/quorix beside
#                                                   its bin/ (src/common/paths.cpp), so any prefix works
#   share/applications/com.mirak.quorix.desktop     the launcher entry; the program takes no file arguments,
#                                                   so it declares no file types
#   share/icons/hicolor/NxN/apps/com.mirak.quorix.png
#   share/metainfo/com.mirak.quorix.metainfo.xml
#
# The icons are committed, made from frontend/public/logo.png (the 256 px one is that file itself):
#   convert frontend/public/logo.png -filter Lanczos -resize NxN -strip \
#           -define png:exclude-chunks=date,time resources/icons/NxN/com.mirak.quorix.png

include(GNUInstallDirs)

set(QUORIX_APP_ID com.mirak.quorix)
set(QUORIX_ICON_SIZES 16 22 24 32 48 64 128 256)

install(TARGETS quorix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/README.html DESTINATION ${CMAKE_INSTALL_DATADIR}/quorix)
install(FILES resources/${QUORIX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/${QUORIX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS QUORIX_ICON_SIZES)
  install(FILES resources/icons/${size}x${size}/${QUORIX_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The Debian package. Library dependencies come from dpkg-shlibdeps; the spooler tools the program starts
# by name (lp, lpstat, lpr) are added by hand, and so are the fonts that draw Chinese, Japanese, Korean and
# emoji, which a plain desktop lacks.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorix developers")
set(CPACK_PACKAGE_CONTACT "Quorix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Label designer for thermal label printers")
set(CPACK_PACKAGE_DESCRIPTION
  "Quorix lays out labels with text, shapes, pictures, barcodes, QR codes and tables, keeps them in a local \
library, exports PNG, PDF and JSON, and prints through CUPS or as TSPL, ZPL, EPL or CPCL raster jobs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quorix_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-client, cups-bsd")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-color-emoji, xdg-utils")
# Printers are CUPS queues, on this machine or on a server that the spooler tools reach.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
include(CPack)
