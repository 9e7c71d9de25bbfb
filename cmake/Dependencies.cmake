# Finds the image and recognition libraries. On Linux they come from pkg-config; the Windows
# cross build finds the static libraries that scripts/build-windows puts into its prefix
# (SCRIVLUME_WIN_PREFIX, see cmake/mingw-w64-x86_64.cmake). Either way what is built on both
# systems links the same targets: Dep::PNG, Dep::Leptonica, Dep::Tesseract (on Linux aliases of
# pkg-config's PkgConfig::PNG, PkgConfig::LEPT and PkgConfig::TESSERACT, which Linux-only targets
# may also use).
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
  pkg_check_modules(LEPT REQUIRED IMPORTED_TARGET lept)
  pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  # The desktop portals, called over D-Bus with GIO (GTK brings it along).
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-unix-2.0)
  # cairo draws the tests' and benchmarks' styled pages (GTK brings it along).
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
  pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext xfixes xi xtst)
  # The Wayland display system's own connection, for screen copies.
  pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
  # The window as a layer surface above all others where the compositor has wlr-layer-shell.
  pkg_check_modules(GTK_LAYER_SHELL REQUIRED IMPORTED_TARGET GLOBAL gtk-layer-shell-0)
  # The desktop's pointer images, which the pointer is found by on wlroots desktops.
  pkg_check_modules(XCURSOR REQUIRED IMPORTED_TARGET GLOBAL xcursor)
  # A screen cast's frames and pointer, where the desktop offers the screen only that way.
  pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
  # Debian's libtesseract uses OpenMP; the recognizer talks to the same OpenMP runtime to keep the
  # engine on one thread. The Windows build's engine has no OpenMP, so it needs none.
  find_package(OpenMP COMPONENTS CXX)
  add_library(Dep::PNG ALIAS PkgConfig::PNG)
  add_library(Dep::Leptonica ALIAS PkgConfig::LEPT)
  add_library(Dep::Tesseract ALIAS PkgConfig::TESSERACT)
  return()
endif()

# Declares the imported static library `target` found under the prefix as one of `names`.
function(scrivlume_win_library target)
  set(names ${ARGN})
  string(MAKE_C_IDENTIFIER "SCRIVLUME_WIN_${target}" var)
  find_library(${var} NAMES ${names} NO_CMAKE_SYSTEM_PATH)
  if(NOT ${var})
    message(FATAL_ERROR "${names} not found under SCRIVLUME_WIN_PREFIX='${SCRIVLUME_WIN_PREFIX}'; "
                        "run scripts/build-windows --deps-only first")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${${var}})
endfunction()

scrivlume_win_library(ScrivlumeWin::zlib z zlibstatic)
scrivlume_win_library(ScrivlumeWin::png png16 png)
scrivlume_win_library(ScrivlumeWin::leptonica leptonica-1.82.0 leptonica lept)
scrivlume_win_library(ScrivlumeWin::tesseract tesseract53 tesseract)
set(prefix_include ${SCRIVLUME_WIN_PREFIX}/include)

# NOTE: static archives carry no dependencies of their own, and tesseract.pc lists none of its
# private libraries: each target names what its archive needs, so the linker sees them in order.
add_library(Dep::PNG INTERFACE IMPORTED GLOBAL)
target_include_directories(Dep::PNG INTERFACE ${prefix_include})
target_link_libraries(Dep::PNG INTERFACE ScrivlumeWin::png ScrivlumeWin::zlib)

add_library(Dep::Leptonica INTERFACE IMPORTED GLOBAL)
# Both include styles work, as with lept.pc on Linux: <allheaders.h> and <leptonica/allheaders.h>.
target_include_directories(Dep::Leptonica INTERFACE ${prefix_include} ${prefix_include}/leptonica)
target_link_libraries(Dep::Leptonica INTERFACE ScrivlumeWin::leptonica Dep::PNG)

add_library(Dep::Tesseract INTERFACE IMPORTED GLOBAL)
target_include_directories(Dep::Tesseract INTERFACE ${prefix_include})
target_link_libraries(Dep::Tesseract INTERFACE ScrivlumeWin::tesseract Dep::Leptonica)
