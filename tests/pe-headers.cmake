# Checks that a clean 32-bit Windows runs the build from a console: a PE32 x86 console program importing only
# DLLs Windows ships (no compiler runtime to carry); a version resource naming it and VERSION; a manifest as resource
# 1 of type 24, well-formed to XMLLINT where given (Windows refuses a program whose manifest is not; Wine runs it).
#   cmake -DOBJDUMP= -DWINDRES= [-DXMLLINT=] -DVERSION= -DDESCRIPTION= -DPROGRAM=<hello.exe> -DWORK=<folder> -P pe-headers.cmake
include("${CMAKE_CURRENT_LIST_DIR}/check.cmake")
set(failure SEND_ERROR)
run(dump "${OBJDUMP}" -p "${PROGRAM}")
foreach(want "file format pei-i386" "Magic[ \t]+010b[ \t]+\\(PE32\\)" "Subsystem[ \t]+00000003")
  if(NOT dump MATCHES "${want}")
    fail("no '${want}' in the headers of ${PROGRAM}")
  endif()
endforeach()
string(REGEX MATCHALL "DLL Name: [^\n]*" dlls "${dump}")
if(NOT dlls STREQUAL "DLL Name: KERNEL32.dll;DLL Name: msvcrt.dll")
  fail("imports [${dlls}], expected KERNEL32.dll and msvcrt.dll only")
endif()

run(resource "${WINDRES}" -i "${PROGRAM}" -O rc)
string(REPLACE "." ", " numbers "${VERSION}")
holds("${resource}" "the version resource of ${PROGRAM}" "FILEVERSION ${numbers}, 0" "PRODUCTVERSION ${numbers}, 0"
  "\"FileDescription\", \"${DESCRIPTION}\"" "\"ProductName\", \"hello\"" "\"FileVersion\", \"${VERSION}\""
  "\"ProductVersion\", \"${VERSION}\"" "\"OriginalFilename\", \"hello.exe\"")

# windres prints the manifest one quoted string a line, its quotes doubled.
if(NOT resource MATCHES "\n1 24 /[*] RT_MANIFEST [*]/\nBEGIN\n *\"(.*)\"\nEND")
  fail("no manifest (resource 1 of type 24) in ${PROGRAM}")
  return()
endif()
string(REGEX REPLACE "\"\n *\"" "" manifest "${CMAKE_MATCH_1}")
string(REPLACE "\"\"" "\"" manifest "${manifest}")
string(REPLACE "\\n" "\n" manifest "${manifest}")
holds("${manifest}" "the manifest of ${PROGRAM}" "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
  "processorArchitecture=\"x86\"" "version=\"${VERSION}.0\"" e2011457-1546-43c5-a5fe-008deee3d3f0
  35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78
  8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a)
string(REGEX MATCHALL "activeCodePage|longPathAware" unwanted "${manifest}")
fail_if("${unwanted}" "the manifest of ${PROGRAM} sets ${unwanted}")
if(XMLLINT)
  file(WRITE "${WORK}/manifest.xml" "${manifest}")
  execute_process(COMMAND "${XMLLINT}" --noout "${WORK}/manifest.xml" ERROR_VARIABLE errors RESULT_VARIABLE status)
  fail_if("${status}" "the manifest of ${PROGRAM} is not well-formed XML:\n${errors}")
endif()
