# plimko.exe, included from CMakeLists.txt for Windows (the cross build,
# cmake/mingw-w64-x86_64.cmake): a GUI-subsystem program, so that no console
# window opens when it is started from the desktop. The C runtime still calls
# main; the line on a failure goes to stderr where there is one and to a
# message box where there is not (src/app/tell_user.cpp).
set_target_properties(plimko PROPERTIES WIN32_EXECUTABLE ON)

# Each program's resources, compiled by windres: the icon (assets/plimko.ico,
# drawn by tools/make_art), the application manifest
# (cmake/plimko.exe.manifest.in) and a version block of the project's version
# (cmake/plimko.rc.in).
enable_language(RC)
function(plimko_windows_resources target description)
  set(PLIMKO_RC_NAME ${target})
  set(PLIMKO_RC_DESCRIPTION "${description}")
  set(PLIMKO_RC_ICON ${CMAKE_SOURCE_DIR}/assets/plimko.ico)
  set(PLIMKO_RC_MANIFEST ${CMAKE_BINARY_DIR}/resources/${target}.exe.manifest)
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/plimko.exe.manifest.in ${PLIMKO_RC_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/plimko.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres names no dependencies: a new icon or manifest compiles it again.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${PLIMKO_RC_ICON};${PLIMKO_RC_MANIFEST}")
endfunction()
plimko_windows_resources(plimko "plimko, a sprite-animation demo")
