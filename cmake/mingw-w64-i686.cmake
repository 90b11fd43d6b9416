# Cross-builds the 32-bit x86 Windows console executable with Debian's MinGW-w64 toolchain,
# and runs it under Wine where Wine is installed.
include("${CMAKE_CURRENT_LIST_DIR}/tools.cmake")
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(triple i686-w64-mingw32)
hello_cross_compiler(${triple})

# Without Wine the executable still builds; the tests that would run it say they are skipped.
find_program(WINE wine)
if(WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
endif()
