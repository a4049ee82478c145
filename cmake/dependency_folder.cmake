# The cross builds find their libraries in a folder that scripts/lib/build-deps
# makes anew, and removes, whenever their sources or recipe change. A build
# folder configured before then would keep the paths it found in the old one;
# this forgets every cached file or folder path that is no longer there, so
# that find_package looks again.
function(plimko_forget_vanished_paths)
  get_cmake_property(cached CACHE_VARIABLES)
  foreach(name IN LISTS cached)
    get_property(type CACHE ${name} PROPERTY TYPE)
    if(type STREQUAL "FILEPATH" OR type STREQUAL "PATH")
      set(value "${${name}}")
      if(IS_ABSOLUTE "${value}" AND NOT EXISTS "${value}")
        unset(${name} CACHE)
      endif()
    endif()
  endforeach()
endfunction()
