# A release, made from this checkout's commit, signed with throwaway keys, and checked as a
# stranger would, whole, tampered with (a test of each row of release.sh's table) and cut short
# while it rebuilds; and the signed hello.exe through the Windows cases under Wine. The release
# preset runs these alone (label release): they need mmdebstrap and a Debian mirror.
option(HELLO_RELEASE_CHECKS "Make, sign and check a whole release in the suite" OFF)
if(NOT HELLO_RELEASE_CHECKS)
  return()
endif()
rows(tampered release.sh)
list(TRANSFORM tampered PREPEND release-verify- OUTPUT_VARIABLE rebuilding)
list(APPEND rebuilding release-cut-short-SIGINT release-cut-short-SIGTERM)
set(steps release-keys release-build release-sign ${rebuilding})
missing(why mmdebstrap sqop gpg osslsigncode openssl)
if(why)
  foreach(step IN LISTS steps)
    skip(${step} "${why}")
  endforeach()
else()
  set(previous "")
  foreach(step IN ITEMS keys build sign)
    add_test(NAME release-${step} COMMAND sh "${here}/release.sh" ${step})
    set_tests_properties(release-${step} PROPERTIES FIXTURES_SETUP release-${step}
      FIXTURES_REQUIRED "${previous}" TIMEOUT 1800)
    set(previous release-${step})
  endforeach()
  # The rows that reach the rebuild with the same record share it, one at a time, and the runs
  # cut short while they rebuild take their turn (release.sh verify ROW, or cut-short SIGNAL).
  foreach(test IN LISTS rebuilding)
    string(REGEX REPLACE "^release-(verify|cut-short)-" "\\1;" step ${test})
    add_test(NAME ${test} COMMAND sh "${here}/release.sh" ${step})
  endforeach()
  set_tests_properties(${rebuilding} PROPERTIES FIXTURES_REQUIRED release-sign RESOURCE_LOCK rebuild
    TIMEOUT 1800)
  set_tests_properties(${steps} PROPERTIES ENVIRONMENT "WORK=${work}/release")
endif()

include(cmake/wine.cmake)
list(APPEND steps release-signed-exe-under-wine)
if(why OR cannot_run_win32)
  skip(release-signed-exe-under-wine "${why}${cannot_run_win32}")
else()
  add_test(NAME release-signed-exe-under-wine COMMAND sh "${here}/release.sh" wine)
  set_tests_properties(release-signed-exe-under-wine PROPERTIES FIXTURES_REQUIRED release-sign
    TIMEOUT 600 ENVIRONMENT "WORK=${work}/release;HELLO_WINE=${WINE};WINEPREFIX=${work}/wine-signed;WINEARCH=win32;${wine_env}")
endif()
set_tests_properties(${steps} PROPERTIES LABELS release)
