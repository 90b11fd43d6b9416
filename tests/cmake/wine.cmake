# Wine, for the Windows cases and the signed hello.exe: its route (wine.sh route, once), why a
# kind of run cannot be had (cannot_run_win32, _win64), its environment (wine_env), wine_prefix().
set(HELLO_WINE_ROUTE auto CACHE STRING
  "How the tests run Wine's 32-bit side: auto (natively where the host can) or qemu")
set_property(CACHE HELLO_WINE_ROUTE PROPERTY STRINGS auto qemu)
find_program(WINE wine)
find_program(WINE64 wine64 PATHS /usr/lib/wine)  # Debian keeps it out of PATH
find_program(HELLO_QEMU_I386 qemu-i386)  # for a host that cannot run Wine's 32-bit side
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${work}/tmp"
  "HELLO_WINE_ROUTE=${HELLO_WINE_ROUTE}" "HELLO_QEMU_I386=${HELLO_QEMU_I386}"
  sh "${here}/wine.sh" route OUTPUT_VARIABLE route OUTPUT_STRIP_TRAILING_WHITESPACE)
message(STATUS "Wine's route: ${route}")
set(cannot_run_win32 "")
if(route MATCHES "^skipped: (.*)")
  set(cannot_run_win32 "${CMAKE_MATCH_1}")
endif()
set(cannot_run_win64 "${cannot_run_win32}")
if(NOT cannot_run_win64 AND NOT WINE64)
  missing(cannot_run_win64 wine64)
endif()
# Wine's diagnostics off, lest they reach standard error; no .NET or HTML engine to offer, no
# menu builder to write desktop entries (overrides with ',', as CMake splits ';'); fontconfig's
# cache in the build tree (below).
set(wine_env "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe="
  "FONTCONFIG_FILE=${work}/fonts.conf" "HELLO_QEMU_I386=${HELLO_QEMU_I386}" "HELLO_WINE_RUN=${route}"
  "HELLO_OBJDUMP=${CMAKE_OBJDUMP}")

# wine_prefix(<kind> <test>...): the prefix of that kind in the build tree, started before the
# tests and its server ended after them; for win32, the tests that cut such a run short too.
function(wine_prefix kind)
  set(fixtures wine-start-${kind} wine-stop-${kind})
  if(kind STREQUAL "win32")
    list(APPEND fixtures wine-cut-short-making-prefix wine-cut-short-server-up)
  endif()
  if(cannot_run_${kind})
    foreach(test IN LISTS fixtures)
      skip(${test} "${cannot_run_${kind}}")
    endforeach()
    return()
  endif()
  foreach(step start stop)
    test(wine-${step}-${kind} sh "${here}/wine.sh" ${step})
  endforeach()
  set_tests_properties(wine-start-${kind} PROPERTIES FIXTURES_SETUP wine-${kind} TIMEOUT 300)
  set_tests_properties(wine-stop-${kind} PROPERTIES FIXTURES_CLEANUP wine-${kind} TIMEOUT 60)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine-${kind})
  set_property(TEST wine-start-${kind} wine-stop-${kind} ${ARGN} APPEND PROPERTY ENVIRONMENT
    "WINEPREFIX=${work}/wine-${kind}" "WINEARCH=${kind}" ${wine_env})
  set(whens making-prefix server-up)
  set(hows making started)
  foreach(when how IN ZIP_LISTS whens hows)
    if(kind STREQUAL "win32")
      test(wine-cut-short-${when} sh "${here}/cut-short.sh" ${how})
      set_tests_properties(wine-cut-short-${when} PROPERTIES TIMEOUT 600 ENVIRONMENT
        "WINEPREFIX=${work}/wine-cut-${how};WINEARCH=win32;${wine_env}")
    endif()
  endforeach()
endfunction()

# fontconfig's cache: in the build tree, and the system's fonts read as usual. The folder is
# made here: Wine's processes making it at once would see it fail, and take the next folder.
file(MAKE_DIRECTORY "${work}/fontconfig")
string(REPLACE "&" "&amp;" cache "${work}/fontconfig")
string(REPLACE "<" "&lt;" cache "${cache}")
file(WRITE "${work}/fonts.conf" "<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">
<fontconfig>
  <cachedir>${cache}</cachedir>
  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>
</fontconfig>
")
