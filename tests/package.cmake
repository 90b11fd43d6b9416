# cpack makes the package, and what a user gets from it is checked:
#
#   cmake -DBUILD=<build tree> -DCONFIG=<config> -DWORK=<folder> -DNAME=<name> -DSOURCE=<source>
#         -DENTRIES=<entries> -DPROGRAM=<bin/hello> -DNM=<nm> -DCXX=<compiler> -P package.cmake
#
# Its entries are exactly <name>/ and then <name>/<entries> and the notes under share/doc/hello,
# in sorted order; every folder is rwxr-xr-x; owner and group are 0; the program is stripped,
# the same bytes as a stripped install's, so that a download can be checked by rebuilding it;
# sha256sum -c accepts the checksum file. Its bill of materials names installed Debian packages
# by their exact versions, among them those that own the runtime files the compiler names (its
# start file and libgcc), and the package holds each one's copyright file and the licence texts
# as this system has them. NOTICE and the bill name SOURCE's commit (-dirty: tracked files changed).
include("${CMAKE_CURRENT_LIST_DIR}/check.cmake")
file(REMOVE_RECURSE "${WORK}")
run(out "${CMAKE_CPACK_COMMAND}" --config "${BUILD}/CPackConfig.cmake" ${cpack_config} -B "${WORK}")
file(GLOB packages RELATIVE "${WORK}" "${WORK}/*.tar.gz" "${WORK}/*.zip")
if(NOT packages MATCHES "^${NAME}\\.(tar\\.gz|zip)$")
  fail("cpack made [${packages}], expected ${NAME}.tar.gz or .zip")
endif()
set(top "${WORK}/unpacked/${NAME}")
file(ARCHIVE_EXTRACT INPUT "${WORK}/${packages}" DESTINATION "${WORK}/unpacked")

set(doc "share/doc/hello")
file(READ "${top}/${doc}/bom.cdx.json" bom)
items(listed "${bom}" components name)
items(versions "${bom}" components version)
items(archs "${bom}" components properties 0 value)
set(git git --no-optional-locks -c "safe.directory=${SOURCE}" -C "${SOURCE}")
run(commit ${git} rev-parse HEAD)
run(changes ${git} status --porcelain --untracked-files=no)
string(REGEX REPLACE ".+" "-dirty" dirty "${changes}")
string(JSON uid GET "${bom}" metadata component pedigree commits 0 uid)
file(STRINGS "${top}/${doc}/NOTICE" notice LIMIT_COUNT 1)
if(NOT "${uid} ${notice}" MATCHES "^${commit}${dirty} .* commit ${commit}${dirty}$")
  fail("git has ${SOURCE} at ${commit}${dirty}, but the bill names ${uid}, and NOTICE: ${notice}")
endif()
foreach(name version arch IN ZIP_LISTS listed versions archs)
  execute_process(COMMAND dpkg-query -W "-f=\${Version}" "${name}:${arch}" OUTPUT_VARIABLE dpkg ERROR_QUIET)
  if(NOT dpkg STREQUAL version)
    fail("the bill lists ${name}:${arch} ${version}, which dpkg has as [${dpkg}]")
  endif()
endforeach()
set(start crti.o)
if(PROGRAM MATCHES "[.]exe$")
  set(start crt2.o)
endif()
foreach(ask -print-file-name=${start} -print-libgcc-file-name)
  run(file "${CXX}" ${ask})
  file(REAL_PATH "${file}" file)
  run(owners dpkg-query --search "${file}")
  # dpkg-query prints "<package>:<architecture>, ...: <file>".
  string(REGEX REPLACE "(:[^ ,]+)?(, |: /.*)" ";" owners "${owners}")
  list(REMOVE_ITEM owners ${listed})
  if(owners)
    fail("the bill lists [${listed}], without ${owners}, which own ${file}")
  endif()
endforeach()

function(same copy original)
  run(out "${CMAKE_COMMAND}" -E compare_files "${copy}" "${original}")
endfunction()
set(notices "${doc}/" "${doc}/NOTICE" "${doc}/bom.cdx.json" "${doc}/copyright/" "${doc}/licenses/")
foreach(name IN LISTS listed)
  same("${top}/${doc}/copyright/${name}" "/usr/share/doc/${name}/copyright")
  list(APPEND notices "${doc}/copyright/${name}")
endforeach()
file(GLOB texts RELATIVE "${top}/${doc}/licenses" "${top}/${doc}/licenses/*")
if(NOT texts)
  fail("the package holds no licence text")
endif()
foreach(name IN LISTS texts)
  same("${top}/${doc}/licenses/${name}" "/usr/share/common-licenses/${name}")
  list(APPEND notices "${doc}/licenses/${name}")
endforeach()

run(listing "${CMAKE_COMMAND}" -E tar tvf "${WORK}/${packages}")
string(REGEX REPLACE "(^|\n)([-l][^ ]+|drwxr-xr-x) +[0-9]+ +0 +0 [^\n]* ([^ \n]+)" "\\1\\3" got "${listing}")
string(REPLACE "\n" ";" got "${got}")
set(want "" ${ENTRIES} ${notices} share/ share/doc/)  # "" is <name>/ itself
list(TRANSFORM want PREPEND "${NAME}/")
list(REMOVE_DUPLICATES want)
list(SORT want)
if(NOT got STREQUAL want)
  list(JOIN got "\n  " got)
  list(JOIN want "\n  " want)
  fail("the package holds, in this order (as its whole line, an entry whose owner or group is not "
    "0, or a folder that is not drwxr-xr-x):\n  ${got}\nexpected:\n  ${want}")
endif()

run(symbols "${NM}" "${top}/${PROGRAM}")
if(symbols)
  fail("the packaged ${PROGRAM} has its symbol table: it is not stripped")
endif()
run(out "${CMAKE_COMMAND}" --install "${BUILD}" ${config} --prefix "${WORK}/strip" --strip)
same("${top}/${PROGRAM}" "${WORK}/strip/${PROGRAM}")
run(out "${CMAKE_COMMAND}" -E chdir "${WORK}" sha256sum -c "${packages}.sha256")
message("PASS package: ${packages}, ${out}")
