# libFuzzer targets over the image decoders (scripts/fuzz). Needs clang:
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DPLIMKO_FUZZ=ON -DPLIMKO_TESTS=OFF
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "PLIMKO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

# The decoders get coverage instrumentation and both sanitizers; anything else
# that links the core then needs the sanitizer runtimes too.
set(PLIMKO_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer)
set(PLIMKO_FUZZ_IGNORELIST ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/coverage_ignore.txt)
set(PLIMKO_FUZZ_COVERAGE_IGNORE -fsanitize-coverage-ignorelist=${PLIMKO_FUZZ_IGNORELIST})
set_property(SOURCE ${CORE_SOURCES} fuzz/load_image_fuzz.cpp fuzz/bmp_fuzz.cpp fuzz/png_fuzz.cpp
  fuzz/jpeg_fuzz.cpp APPEND PROPERTY
  OBJECT_DEPENDS ${PLIMKO_FUZZ_IGNORELIST})
target_compile_options(plimko_core PRIVATE -fsanitize=fuzzer-no-link ${PLIMKO_FUZZ_COVERAGE_IGNORE}
  ${PLIMKO_FUZZ_SANITIZERS})
target_link_options(plimko_platform_null INTERFACE -fsanitize=address,undefined)

foreach(name load_image_fuzz bmp_fuzz png_fuzz jpeg_fuzz)
  add_executable(${name} fuzz/${name}.cpp fuzz/memory_cap.cpp)
  target_include_directories(${name} PRIVATE fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${PLIMKO_FUZZ_COVERAGE_IGNORE}
    ${PLIMKO_FUZZ_SANITIZERS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE plimko::platform_null)
  target_include_directories(${name} PRIVATE src/platform)
endforeach()
# png_fuzz puts the chunk CRCs right with zlib's crc32.
target_link_libraries(png_fuzz PRIVATE ZLIB::ZLIB)

# Seeds for the JPEG path; plain code, no instrumentation needed.
add_executable(make_jpeg_seeds fuzz/make_jpeg_seeds.cpp)
target_include_directories(make_jpeg_seeds PRIVATE tests/support)
target_link_libraries(make_jpeg_seeds PRIVATE JPEG::JPEG)

# The fuzzing itself, a CTest test a target (label fuzz, ctest --preset fuzz):
# fuzz.seeds lays out the seeds first.
add_test(NAME fuzz.seeds COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/make_seeds.sh
  ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR} $<TARGET_FILE:make_jpeg_seeds>)
set_tests_properties(fuzz.seeds PROPERTIES FIXTURES_SETUP fuzz_seeds LABELS fuzz)
foreach(target load_image bmp png jpeg)
  add_test(NAME fuzz.${target} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_target.sh
    ${CMAKE_BINARY_DIR} ${target} $<TARGET_FILE:${target}_fuzz>)
  # No time limit of CTest's own: the fuzzer keeps to $PLIMKO_FUZZ_SECONDS.
  set_tests_properties(fuzz.${target} PROPERTIES FIXTURES_REQUIRED fuzz_seeds LABELS fuzz
    TIMEOUT 0)
endforeach()
