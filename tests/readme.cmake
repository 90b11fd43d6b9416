# Each package that the README's install lines name (the apt-get line, and the first code of
# each "install first" cell of its Targets table) is in a row of cmake/tools.txt, and each row they
# name, they name whole: cmake -DREADME=<README.md> -DTOOLS=<cmake/tools.sh> -P readme.cmake
include("${CMAKE_CURRENT_LIST_DIR}/check.cmake")
file(STRINGS "${README}" lines REGEX "^ +sudo apt-get install |^\\| `[^`]*` \\|[^|]*\\|[^|`]*`")
foreach(line IN LISTS lines)
  string(REGEX MATCH "apt-get install (.*)|^\\|[^|]*\\|[^|]*\\|[^|`]*`([^`]*)`" line "${line}")
  execute_process(COMMAND sh "${TOOLS}" rows "${CMAKE_MATCH_1}${CMAKE_MATCH_2}" OUTPUT_VARIABLE drift
    COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND problems "${drift}")
endforeach()
list(LENGTH lines count)
if(problems OR count LESS 2)
  fail("of the ${count} install lines of ${README}, these name cmake/tools.txt's rows badly:\n${problems}")
endif()
message("PASS readme: its ${count} install lines name whole rows of cmake/tools.txt")
