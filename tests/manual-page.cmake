# groff warns of nothing in the manual page, and man -l renders it: cmake -DPAGE=<hello.1> -P manual-page.cmake
include("${CMAKE_CURRENT_LIST_DIR}/check.cmake")
run(groff groff -mandoc -ww -z "${PAGE}")
fail_if("${groff_errors}" "groff warns:\n${groff_errors}")
run(page "${CMAKE_COMMAND}" -E env MANPAGER=cat MANWIDTH=80 LC_ALL=C man -l "${PAGE}")
holds("${page}" "the page man -l shows (its NAME line)" "hello - write a greeting to standard output")
message("PASS manual-page: groff has no warning, and man -l renders it")
