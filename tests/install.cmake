# A plain install keeps the program's symbol table, and one with --strip removes it; each holds
# every entry a user gets.
#
#   cmake -DBUILD=<build tree> -DCONFIG=<config> -DWORK=<folder> -DENTRIES=<entries>
#         -DPROGRAM=<bin/hello> -DNM=<nm> -P install.cmake
include("${CMAKE_CURRENT_LIST_DIR}/check.cmake")
file(REMOVE_RECURSE "${WORK}")
set(option_strip --strip)
foreach(kind plain strip)
  run(out "${CMAKE_COMMAND}" --install "${BUILD}" ${config} --prefix "${WORK}/${kind}" ${option_${kind}})
  foreach(entry IN LISTS ENTRIES)
    if(NOT EXISTS "${WORK}/${kind}/${entry}")
      fail("the ${kind} install has no ${entry}")
    endif()
  endforeach()
  run(symbols "${NM}" "${WORK}/${kind}/${PROGRAM}")
  string(COMPARE NOTEQUAL "${symbols}" "" has_${kind})
endforeach()
if(NOT has_plain OR has_strip)
  fail("${PROGRAM} has a symbol table: ${has_plain} in a plain install (expected 1), "
    "${has_strip} in one with --strip (expected 0)")
endif()
message("PASS install: the plain install keeps the symbol table, --strip removes it")
