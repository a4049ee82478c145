# plimko.exe, included from CMakeLists.txt for Windows (the cross build,
# cmake/mingw-w64-x86_64.cmake): a GUI-subsystem program, so that no console
# window opens when it is started from the desktop. The C runtime still calls
# main; the line on a failure goes to stderr where there is one and to a
# message box where there is not (src/app/tell_user.cpp).
set_target_properties(plimko PROPERTIES WIN32_EXECUTABLE ON)
