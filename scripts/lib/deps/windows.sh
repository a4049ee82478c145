# shellcheck shell=bash
# The Windows build's libraries (scripts/lib/build-deps windows): SDL2,
# libpng, zlib, libjpeg-turbo and GoogleTest, built with MinGW-w64 for 64-bit
# Windows; GoogleTest from the source the googletest package installs, the
# one the Linux build uses.
# shellcheck disable=SC2034  # read by scripts/lib/build-deps
preset=windows
sources=(libsdl2 libpng1.6 zlib libjpeg-turbo)
installed=(googletest)

compiler_version() { x86_64-w64-mingw32-g++-posix --version | head -n 1; }

build_recipe() {
  # The toolchain file looks for libraries in the folder being filled only.
  local common=(-DPLIMKO_WINDOWS_DEPS="$prefix")
  # Debian's zlib source has no win32 makefile; its configure knows MinGW.
  zlib_install CHOST=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix
  cmake_install png "$(source_of libpng1.6)" "${common[@]}" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix"
  cmake_install jpeg "$(source_of libjpeg-turbo)" "${common[@]}" -DENABLE_SHARED=OFF \
    -DWITH_TURBOJPEG=OFF -DCMAKE_ASM_NASM_COMPILER=nasm
  cmake_install sdl "$(source_of libsdl2)" "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF
  cmake_install gtest /usr/src/googletest "${common[@]}" -DBUILD_GMOCK=OFF
  # The licences of what plimko.exe carries, for scripts/package-windows.
  licence SDL2.txt "$(source_of libsdl2)/LICENSE.txt"
  licence libpng.txt "$(source_of libpng1.6)/LICENSE"
  licence libjpeg-turbo.md "$(source_of libjpeg-turbo)/LICENSE.md"
  licence libjpeg-turbo-README.ijg "$(source_of libjpeg-turbo)/README.ijg"
}
