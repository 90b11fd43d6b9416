# What the release checks share. fail(<message>...) stops the check, or where the script sets
# failure to SEND_ERROR goes on, so that one run reports every fault. CONFIG names the build's
# configuration; a build tree configured with no build type has none, and cpack and
# 'cmake --install' refuse an empty one.
cmake_minimum_required(VERSION 3.25)
get_filename_component(check "${CMAKE_SCRIPT_MODE_FILE}" NAME_WE)
set(failure FATAL_ERROR)
function(fail)
  message(${failure} "FAIL ${check}: " ${ARGV})
endfunction()
# run(<variable> <command>...): the command's standard output, and its standard error in
# <variable>_errors; it must end with status 0, or nothing after it can be checked.
function(run var)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    set(failure FATAL_ERROR)
    fail("${command}: status ${status}\n${out}\n${err}")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
  set(${var}_errors "${err}" PARENT_SCOPE)
endfunction()
# holds(<text> <what> <string>...): the text, what the check read, holds each string.
function(holds text what)
  foreach(want IN LISTS ARGN)
    string(FIND "${text}" "${want}" at)
    if(at EQUAL -1)
      fail("no '${want}' in ${what}:\n${text}")
    endif()
  endforeach()
endfunction()
# items(<variable> <json> <array> <member>...): each item's member, or where it has none a
# <array>-<index>-<member>-NOTFOUND, which if() takes as false.
function(items var json array)
  string(JSON count LENGTH "${json}" ${array})
  set(items "")
  set(i 0)
  while(i LESS count)
    string(JSON item ERROR_VARIABLE none GET "${json}" ${array} ${i} ${ARGN})
    list(APPEND items "${item}")
    math(EXPR i "${i} + 1")
  endwhile()
  set(${var} "${items}" PARENT_SCOPE)
endfunction()
if(CONFIG)
  set(config --config "${CONFIG}")
  set(cpack_config -C "${CONFIG}")
endif()
