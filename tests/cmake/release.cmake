# A release made from this commit, signed with throwaway keys and checked as a stranger would:
# whole, tampered with (release.sh's rows), cut short as it rebuilds; the signed hello.exe's
# cases; its container image, pushed and pulled back. The release preset runs these alone
# (label release): they need mmdebstrap and a mirror.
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
    test(release-${step} sh "${here}/release.sh" ${step})
    set_tests_properties(release-${step} PROPERTIES FIXTURES_SETUP release-${step}
      FIXTURES_REQUIRED "${previous}" TIMEOUT 1800)
    set(previous release-${step})
  endforeach()
  # The rows that reach the rebuild with the same record share it, one at a time, as do the runs
  # cut short.
  foreach(test IN LISTS rebuilding)
    string(REGEX REPLACE "^release-(verify|cut-short)-" "\\1;" step ${test})
    test_ids(${test} sh "${here}/release.sh" ${step})
  endforeach()
  set_tests_properties(${rebuilding} PROPERTIES FIXTURES_REQUIRED release-sign RESOURCE_LOCK rebuild
    TIMEOUT 1800)
  set_tests_properties(${steps} PROPERTIES ENVIRONMENT "WORK=${work}/release")
endif()

# The release's container image, pushed to a registry of the test's own, pulled back by platform
# and run.
missing(cannot_push oci-image-tool podman runc skopeo docker-registry)
string(JOIN "; " cannot_push ${why} ${cannot_push})
if(cannot_push)
  skip(release-image "${cannot_push}")
else()
  test_ids(release-image sh "${here}/image.sh" release "${work}/release/signed" "${work}/release/image")
  set_tests_properties(release-image PROPERTIES FIXTURES_REQUIRED release-sign SKIP_REGULAR_EXPRESSION "^skipped: "
    TIMEOUT 600)
endif()

# The signed hello.exe runs the program's Windows cases, as the suite decides them.
include(cmake/wine.cmake)
string(JOIN "; " why ${why} ${cannot_run_win32})
cases(windows wine -signed "${why}" "${work}/release/signed-exe/hello-${PROJECT_VERSION}-win32/bin/hello.exe"
  sh "${here}/wine.sh" run "${WINE}")
if(tests)
  wine_prefix(win32 ${tests})
  set_property(TEST ${tests} APPEND PROPERTY FIXTURES_REQUIRED release-sign)
  set_tests_properties(${tests} PROPERTIES TIMEOUT 180)
endif()
get_property(all DIRECTORY PROPERTY TESTS)
list(FILTER all INCLUDE REGEX "^release-|-signed$")
set_tests_properties(${all} PROPERTIES LABELS release)
