# What the build makes, read off the files: the program's headers or linkage, the presets, the
# README's install lines; and (label package) the package, its bill, the installs and the manual
# page, made and checked in the build tree.
set(presets "-DPRESETS=${PROJECT_SOURCE_DIR}/CMakePresets.json" -P "${here}/presets.cmake")
add_test(NAME presets COMMAND ${private} ${CMAKE_COMMAND} ${presets})
add_test(NAME presets-unpackaged COMMAND ${private} ${CMAKE_COMMAND} -DUNPACKAGED=linux-aarch64 ${presets})
set_tests_properties(presets-unpackaged PROPERTIES LABELS faults
  PASS_REGULAR_EXPRESSION "FAIL presets:.*linux-aarch64 has no package preset")
add_test(NAME readme COMMAND ${private} ${CMAKE_COMMAND} "-DREADME=${PROJECT_SOURCE_DIR}/README.md"
  "-DTOOLS=${PROJECT_SOURCE_DIR}/cmake/tools.sh" -P "${here}/readme.cmake")
if(WIN32)
  # Without xmllint the file is checked all the same, and its manifest's XML is reported skipped.
  missing(why xmllint)
  if(why)
    skip(manifest-xml "${why}")
  endif()
  find_program(xmllint xmllint NO_CACHE)
  add_test(NAME pe-headers COMMAND ${private} ${CMAKE_COMMAND}
    "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DWINDRES=${CMAKE_RC_COMPILER}" "-DPROGRAM=${program}"
    "-DVERSION=${PROJECT_VERSION}" "-DDESCRIPTION=${PROJECT_DESCRIPTION}"
    "-DXMLLINT=${xmllint}" "-DWORK=${work}" -P "${here}/pe-headers.cmake")
else()
  # The flags the program was linked with: the build's (the user's own too), the configuration's
  # and the target's.
  set(flags ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}
    "$<TARGET_PROPERTY:hello,COMPILE_OPTIONS>" "$<TARGET_PROPERTY:hello,LINK_OPTIONS>")
  foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
    string(TOUPPER "${config}" upper)
    list(APPEND flags "$<$<CONFIG:${config}>:${CMAKE_CXX_FLAGS_${upper}} ${CMAKE_EXE_LINKER_FLAGS_${upper}}>")
  endforeach()
  add_test(NAME linkage COMMAND ${private} ${CMAKE_COMMAND} "-DREADELF=${CMAKE_READELF}" "-DNM=${CMAKE_NM}"
    "-DPROGRAM=${program}" "-DSTATIC=${HELLO_STATIC_RUNTIME}" "-DFLAGS=${flags}"
    -P "${here}/linkage.cmake")
endif()

set(entries "${CMAKE_INSTALL_BINDIR}/" "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:hello>")
set(archiver "")
if(WIN32)
  set(archiver zip)
else()
  set(man "${CMAKE_INSTALL_MANDIR}")
  list(APPEND entries share/ "${man}/" "${man}/man1/" "${man}/man1/hello.1")
endif()
string(REPLACE ";" "\\;" entries "${entries}")
set(built "-DBUILD=${PROJECT_BINARY_DIR}" "-DCONFIG=$<CONFIG>" "-DNAME=${hello_package}"
  "-DENTRIES=${entries}" "-DNM=${CMAKE_NM}" "-DCXX=${CMAKE_CXX_COMPILER}"
  "-DPROGRAM=${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:hello>" "-DSOURCE=${PROJECT_SOURCE_DIR}")
set(bill "${work}/package/unpacked/${hello_package}/share/doc/hello/bom.cdx.json")
# The bill, as CycloneDX's own validator reads it.
execute_process(COMMAND python3 -c "import cyclonedx.validation.json" RESULT_VARIABLE no_validator
  OUTPUT_QUIET ERROR_QUIET)
missing(cannot_pack ${archiver})
if(cannot_pack)
  skip(package "${cannot_pack}")
  skip(bill "it reads the package, which cannot be made here")
elseif(no_validator)
  hello_install_hint(hint cyclonedx)
  skip(bill "CycloneDX's validator is not installed (${hint}), which Debian 12 has not")
else()
  add_test(NAME bill COMMAND ${private} ${CMAKE_COMMAND} "-DBILL=${bill}" -P "${here}/bill.cmake")
  set_tests_properties(bill PROPERTIES FIXTURES_REQUIRED packaged)
endif()
if(NOT cannot_pack)
  add_test(NAME package COMMAND ${private} ${CMAKE_COMMAND} ${built} "-DWORK=${work}/package" -P "${here}/package.cmake")
  set_tests_properties(package PROPERTIES FIXTURES_SETUP packaged)
endif()
add_test(NAME install COMMAND ${private} ${CMAKE_COMMAND} ${built} "-DWORK=${work}/install" -P "${here}/install.cmake")
set(package_tests package bill install)
if(NOT WIN32)
  missing(why man groff)
  if(why)
    skip(manual-page "${why}")
  else()
    add_test(NAME manual-page COMMAND ${private} ${CMAKE_COMMAND} "-DPAGE=${PROJECT_BINARY_DIR}/hello.1"
      -P "${here}/manual-page.cmake")
  endif()
  list(APPEND package_tests manual-page)
endif()
set_tests_properties(${package_tests} PROPERTIES LABELS package TIMEOUT 60)

# The container image of the program tested, made from its package and checked (label package),
# run by podman (image-run), and (label faults) made or run wrong as each row of image.sh says.
if(NOT WIN32 AND NOT cannot_pack)
  rows(images image.sh)
  missing(cannot_check oci-image-tool)
  missing(cannot_run oci-image-tool podman runc)
  if(NOT HELLO_STATIC_RUNTIME AND NOT cannot_run)
    set(cannot_run "the image holds the program alone, and this one needs the shared runtimes")
  endif()
  foreach(row IN LISTS images)
    string(REPLACE " " ";" row "${row}")
    list(GET row 0 case)
    list(GET row 1 kind)
    set(tests image-fault-${case})
    set(kinds ${kind})
    if(case STREQUAL "good")
      set(tests image image-run)
      set(kinds check run)
    endif()
    foreach(test kind IN ZIP_LISTS tests kinds)
      if(cannot_${kind})
        skip(${test} "${cannot_${kind}}")
      else()
        set(add test)
        if(kind STREQUAL "run")
          set(add test_ids)
        endif()
        cmake_language(CALL ${add} ${test} sh "${here}/image.sh" ${kind} ${case} "${work}/package/${hello_package}.tar.gz"
          "${program}" "${CMAKE_STRIP}" "$<TARGET_FILE_DIR:faulty-newline>" "${work}/${test}")
        set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED packaged SKIP_REGULAR_EXPRESSION "^skipped: "
          TIMEOUT 120 LABELS package)
      endif()
      if(NOT case STREQUAL "good")
        set_tests_properties(${test} PROPERTIES LABELS faults)
      endif()
    endforeach()
  endforeach()
endif()
