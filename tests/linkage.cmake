# Checks, reading the Linux program, that it was built as the build says: dynamic (an INTERP header names the
# loader) unless STATIC; with libc++ (its names are in the inline namespace std::__1) where the last -stdlib=
# of the flags asks for it; and linked by lld (it signs the .comment section) where the last -fuse-ld= does.
#   cmake -DREADELF=<readelf> -DNM=<nm> -DPROGRAM=<program> -DSTATIC=<bool> -DFLAGS=<flags> -P linkage.cmake
string(REGEX REPLACE ".*[ ;]-stdlib=([^ ;]*).*" "\\1" stdlib ";${FLAGS}")
string(REGEX REPLACE ".*[ ;](LINKER:|-Wl,)?-fuse-ld=([^ ;]*).*" "\\2" linker ";${FLAGS}")
string(COMPARE EQUAL "${stdlib}" "libc++" libcxx)
string(REGEX MATCH "^lld" lld "${linker}")
set(dynamic ON)
if(STATIC)
  set(dynamic OFF)
endif()

function(check what want pattern)  # the pattern matches the output of the command ARGN exactly where want is true
  execute_process(COMMAND ${ARGN} "${PROGRAM}" OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  set(got OFF)
  if(text MATCHES "${pattern}")
    set(got ON)
  endif()
  set(expected OFF)
  if(want)
    set(expected ON)
  endif()
  if(got STREQUAL expected)
    message("PASS ${what}: ${got}")
  else()
    message(SEND_ERROR "FAIL ${what}: ${got}, expected ${expected}, in ${PROGRAM}")
  endif()
endfunction()
check("dynamic (an INTERP header)" "${dynamic}" " INTERP " "${READELF}" -l)
check("libc++ (std::__1:: symbols)" "${libcxx}" "std::__1::" "${NM}" -C)
check("lld (Linker: LLD in .comment)" "${lld}" "Linker: [^\n]*LLD" "${READELF}" -p .comment)
