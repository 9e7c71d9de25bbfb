# Finds the image and recognition libraries. On Linux they come from pkg-config; the Windows
# cross build points CMAKE_PREFIX_PATH (and PKG_CONFIG_LIBDIR) at its own prefix.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LEPT REQUIRED IMPORTED_TARGET lept)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract)
if(NOT WIN32)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext xfixes xtst)
endif()
