# The Debian package, made by CPack from the install rules: `cpack --config
# <build>/CPackConfig.cmake` (scripts/package) writes scrivlume_<version>_<arch>.deb.
set(SCRIVLUME_MAINTAINER "Scrivlume developers <scrivlume@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

# Debian wants its copyright file and changelog in the package's documentation folder; the
# changelog compressed like the manual page, without a time stamp.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/scrivlume)
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${SCRIVLUME_GZIP} -9nkf ${changelog}
  DEPENDS ${changelog} VERBATIM)
add_custom_target(scrivlume_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${changelog}.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrivlume)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT ${SCRIVLUME_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SCRIVLUME_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "magnifying lens that reads the text under it")
# CPack puts the summary first and indents these lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Scrivlume keeps a small window on top of the others: its upper half is a live
magnifying lens that follows the pointer (the mouse wheel zooms), its lower
half a text box. Left Ctrl + click photographs the screen, cuts out what
the lens shows, reads the English text in it with Tesseract and puts the text
in the box, ready to copy.

It works fully in an X11 session. On GNOME and KDE Plasma under Wayland it
sees the screen through the desktop's screen-sharing portal (the desktop
asks once) and the capture is a shortcut. On wlroots desktops (sway) its
window stays above all others, its lens follows the pointer found in the
screen, and it photographs the screen when scrivlume --capture is run.")
# The libraries come from what the program links (dpkg-shlibdeps); the recognition data is read
# at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tesseract-ocr-eng")
include(CPack)
