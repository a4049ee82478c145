# Writes the site's service worker, SITE/sw.js, from TEMPLATE (web/sw.js.in)
# once the rest of the site is in SITE (cmake/web.cmake): FILES, the
# program's own files that it keeps, and their version, a hash of their
# names and contents. Any change to one of them is a new version, so
# browsers fetch them all again, together.
#
#   cmake -DSITE=DIR -DTEMPLATE=FILE "-DFILES=a;b;..." -P site-worker.cmake
foreach(var SITE TEMPLATE FILES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "site-worker.cmake: no ${var}")
  endif()
endforeach()
set(sums "")
set(names "")
foreach(name IN LISTS FILES)
  if(NOT EXISTS "${SITE}/${name}")
    message(FATAL_ERROR "site-worker.cmake: no ${name} in ${SITE}")
  endif()
  file(SHA256 "${SITE}/${name}" sum)
  string(APPEND sums "${name} ${sum}\n")
  if(names)
    string(APPEND names ", ")
  endif()
  string(APPEND names "\"${name}\"")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING "${version}" 0 16 PLIMKO_SITE_VERSION)
set(PLIMKO_SITE_FILES "${names}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
