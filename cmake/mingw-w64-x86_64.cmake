# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the preset
# windows; scripts/build-windows).
#
# PLIMKO_WINDOWS_DEPS (a cache variable, or the environment variable of that
# name) is the folder holding the statically built SDL2, libpng, zlib,
# libjpeg-turbo and GoogleTest (the preset's: .cache/windows-deps/current);
# libraries and packages are looked for there only, never among the build
# machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix compilers: std::this_thread and the rest of <thread> need them.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT PLIMKO_WINDOWS_DEPS AND DEFINED ENV{PLIMKO_WINDOWS_DEPS})
  set(PLIMKO_WINDOWS_DEPS "$ENV{PLIMKO_WINDOWS_DEPS}")
endif()
if(NOT EXISTS "${PLIMKO_WINDOWS_DEPS}")
  message(FATAL_ERROR "no Windows dependencies in PLIMKO_WINDOWS_DEPS (\"${PLIMKO_WINDOWS_DEPS}\"): "
                      "scripts/build-windows, or scripts/lib/build-deps windows, builds them")
endif()
set(PLIMKO_WINDOWS_DEPS "${PLIMKO_WINDOWS_DEPS}" CACHE PATH "The Windows dependencies")
# try_compile projects read this file again and need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLIMKO_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH "${PLIMKO_WINDOWS_DEPS}" /usr/x86_64-w64-mingw32)
set(CMAKE_PREFIX_PATH "${PLIMKO_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the dependencies' .pc files and nothing of the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${PLIMKO_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# One stand-alone .exe: no libgcc, libstdc++ or winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine, in a prefix of their own.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-run")
