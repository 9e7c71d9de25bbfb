# Cross-compiles for Windows x86-64 with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
#
# Used for the program and for the libraries it needs (zlib, libpng, Leptonica, Tesseract,
# GoogleTest), which scripts/build-windows builds into one prefix. Pass that prefix as
# -DSCRIVLUME_WIN_PREFIX=<dir> (or in the environment variable of the same name); without it
# only the MinGW-w64 system headers and libraries are visible.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SCRIVLUME_MINGW_TRIPLE x86_64-w64-mingw32)
# NOTE: the -posix variants use the posix thread model (winpthreads), which std::thread and
# std::mutex in Tesseract need; the -win32 variants have no <thread> support in GCC 12.
set(CMAKE_C_COMPILER ${SCRIVLUME_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SCRIVLUME_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SCRIVLUME_MINGW_TRIPLE}-windres)

if(NOT SCRIVLUME_WIN_PREFIX AND DEFINED ENV{SCRIVLUME_WIN_PREFIX})
  set(SCRIVLUME_WIN_PREFIX $ENV{SCRIVLUME_WIN_PREFIX})
endif()
# try_compile projects re-read this file: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SCRIVLUME_WIN_PREFIX)

# Search only the MinGW-w64 sysroot and our prefix for headers, libraries and packages, never
# the build machine's own (which would mix Linux libraries into a Windows link).
set(CMAKE_FIND_ROOT_PATH /usr/${SCRIVLUME_MINGW_TRIPLE})
if(SCRIVLUME_WIN_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${SCRIVLUME_WIN_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${SCRIVLUME_WIN_PREFIX})
  # The host's pkg-config would report Linux libraries: only the prefix's .pc files count.
  set(ENV{PKG_CONFIG_LIBDIR} ${SCRIVLUME_WIN_PREFIX}/lib/pkgconfig)
else()
  set(ENV{PKG_CONFIG_LIBDIR} /nonexistent)
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained exe: the C and C++ runtimes and winpthreads linked in, no DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine when the caller names a launcher (scripts/test-windows does).
if(SCRIVLUME_WINE_LAUNCHER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SCRIVLUME_WINE_LAUNCHER})
endif()
