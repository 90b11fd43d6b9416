# What the release checks share: fail(<message>...) and the helpers below. CONFIG names the build's
# configuration; a build tree configured with no build type has none, and cpack and
# 'cmake --install' refuse an empty one.
cmake_minimum_required(VERSION 3.25)
get_filename_component(check "${CMAKE_SCRIPT_MODE_FILE}" NAME_WE)
function(fail)
  message(FATAL_ERROR "FAIL ${check}: " ${ARGV})
endfunction()
# run(<variable> <command>...): the command's standard output, and its standard error in
# <variable>_errors; it must end with status 0.
function(run var)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    fail("${command}: status ${status}\n${out}\n${err}")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
  set(${var}_errors "${err}" PARENT_SCOPE)
endfunction()
if(CONFIG)
  set(config --config "${CONFIG}")
  set(cpack_config -C "${CONFIG}")
endif()
