# Cross-builds the 32-bit x86 Windows console executable with Debian's MinGW-w64 toolchain; the
# suite runs it under Wine (tests/cmake/wine.cmake), and without Wine it still builds.
include("${CMAKE_CURRENT_LIST_DIR}/tools.cmake")
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(triple i686-w64-mingw32)
hello_cross_compiler(${triple})
