# The browser build (the preset web, with Debian's emscripten 3.1.6; scripts/build-web),
# included from CMakeLists.txt before anything is searched for: the demo and
# the sheet viewer over the web window layer (src/platform/window/web/), and
# the static site that serves them, assembled in build-web/site/ by the
# `site` target: the pages from web/, each program's .js and .wasm, the
# demo's default art and the web app's icons from assets/, and the service
# worker that keeps them (cmake/site-worker.cmake).

set(PLIMKO_WEB_DEPS "" CACHE PATH
  "zlib, libpng and libjpeg built with emcc (the preset web: .cache/web-deps/current)")
if(NOT EXISTS "${PLIMKO_WEB_DEPS}/lib")
  message(FATAL_ERROR "no web dependencies in PLIMKO_WEB_DEPS (\"${PLIMKO_WEB_DEPS}\"): "
                      "scripts/build-web, or scripts/lib/build-deps web, builds them")
endif()
# Emscripten's toolchain searches under CMAKE_FIND_ROOT_PATH only.
list(APPEND CMAKE_FIND_ROOT_PATH ${PLIMKO_WEB_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${PLIMKO_WEB_DEPS})
# The tests run natively; the browser tests drive the site (scripts/test-web).
set(PLIMKO_TESTS OFF CACHE BOOL "Build the tests" FORCE)

# -Os: the smallest download (docs/performance.md, "In the browser"), and the
# loop keeps up all the same.
set(PLIMKO_WEB_OPTIMIZE -Os CACHE STRING "Optimisation for the web build's compile and link")
set(CMAKE_CXX_FLAGS_RELEASE "${PLIMKO_WEB_OPTIMIZE} -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "${PLIMKO_WEB_OPTIMIZE} -DNDEBUG")

# The programs' loops block, as they do everywhere; ASYNCIFY lets the browser
# run while window::show waits for an animation frame. Only direct calls may
# unwind (main ... present_frame ... show): no indirect call leads there, and
# instrumenting every one too makes the wasm much larger (docs/performance.md).
set(PLIMKO_ASYNCIFY_INDIRECT OFF CACHE BOOL
  "Let indirect calls unwind too (only for measuring what confining ASYNCIFY saves)")
set(PLIMKO_WEB_LINK_OPTIONS
  ${PLIMKO_WEB_OPTIMIZE}
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=16384
  -sALLOW_MEMORY_GROWTH=1
  # exit(0) ends the runtime, and the page learns of it (Module.onExit).
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web
  # The page writes the art or the chosen sheet into MEMFS, then calls main.
  -sMODULARIZE=1
  -sINVOKE_RUN=0
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS)
if(NOT PLIMKO_ASYNCIFY_INDIRECT)
  list(APPEND PLIMKO_WEB_LINK_OPTIONS -sASYNCIFY_IGNORE_INDIRECT=1)
endif()

# Called once both programs exist.
function(plimko_web_site)
  # What the pages and the web layer share, and Module.startMain.
  set(page_js ${CMAKE_SOURCE_DIR}/src/platform/window/web/web_page.js)
  target_link_options(plimko PRIVATE ${PLIMKO_WEB_LINK_OPTIONS} -sEXPORT_NAME=createPlimko
    --post-js ${page_js})
  target_link_options(plimko-sheet PRIVATE ${PLIMKO_WEB_LINK_OPTIONS}
    -sEXPORT_NAME=createPlimkoSheet --post-js ${page_js})
  set_property(TARGET plimko plimko-sheet APPEND PROPERTY LINK_DEPENDS ${page_js})
  set(site ${CMAKE_BINARY_DIR}/site)
  file(GLOB pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
  # web/sw.js.in becomes the site's sw.js once the rest is there.
  set(worker ${CMAKE_SOURCE_DIR}/web/sw.js.in)
  list(REMOVE_ITEM pages ${worker})
  set(icons ${CMAKE_SOURCE_DIR}/assets/icons/plimko-192.png
    ${CMAKE_SOURCE_DIR}/assets/icons/plimko-512.png)
  set(copied)
  set(kept)  # the program's files, which the worker keeps by version
  foreach(file IN LISTS pages icons)
    get_filename_component(name ${file} NAME)
    list(APPEND kept ${name})
  endforeach()
  foreach(program plimko plimko-sheet)
    list(APPEND copied $<TARGET_FILE:${program}> $<TARGET_FILE_DIR:${program}>/${program}.wasm)
    list(APPEND kept ${program}.js ${program}.wasm)
  endforeach()
  add_custom_target(site ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${pages} ${icons} ${copied}
      ${CMAKE_SOURCE_DIR}/assets/plimko1.png "${CMAKE_SOURCE_DIR}/assets/plimko pic.png" ${site}
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DTEMPLATE=${worker} "-DFILES=${kept}"
      -P ${CMAKE_SOURCE_DIR}/cmake/site-worker.cmake
    DEPENDS plimko plimko-sheet ${pages} ${icons} ${worker} ${CMAKE_SOURCE_DIR}/cmake/site-worker.cmake
    COMMENT "Assembling the site in ${site}"
    VERBATIM)
endfunction()
