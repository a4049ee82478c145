# shellcheck shell=bash
# The web build's libraries (scripts/lib/build-deps web): zlib, libpng and
# libjpeg-turbo, compiled to WebAssembly by Debian's emscripten; libjpeg-turbo
# without its SIMD code, which has no WebAssembly form.
# shellcheck disable=SC2034  # read by scripts/lib/build-deps
preset=web
sources=(libpng1.6 zlib libjpeg-turbo)

# sed reads it all: head would leave emcc writing into a closed pipe, which
# it reports as a BrokenPipeError and fails (pipefail) when it is slow.
compiler_version() { emcc --version | sed -n 1p; }

build_recipe() {
  # Emscripten's toolchain searches under CMAKE_FIND_ROOT_PATH only.
  local common=(-DCMAKE_FIND_ROOT_PATH="$prefix")
  zlib_install CHOST=wasm32 CC=emcc AR=emar RANLIB=emranlib CFLAGS=-O2
  cmake_install png "$(source_of libpng1.6)" "${common[@]}" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF
  cmake_install jpeg "$(source_of libjpeg-turbo)" "${common[@]}" -DENABLE_SHARED=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
  # The licences of what the site carries.
  licence libpng.txt "$(source_of libpng1.6)/LICENSE"
  licence libjpeg-turbo.md "$(source_of libjpeg-turbo)/LICENSE.md"
}
