# No target drops out unseen: every configure preset that is not hidden has a build, a test and
# a workflow preset, and a package preset where it inherits, at any depth, "packaged".
#
#   cmake -DPRESETS=<CMakePresets.json> -P presets.cmake
include("${CMAKE_CURRENT_LIST_DIR}/check.cmake")
file(READ "${PRESETS}" json)
items(presets "${json}" configurePresets name)
items(parents "${json}" configurePresets inherits)
items(hidden "${json}" configurePresets hidden)
foreach(kind IN ITEMS build test package)
  items(${kind} "${json}" ${kind}Presets configurePreset)
endforeach()
items(workflow "${json}" workflowPresets steps 0 name)
# package_<preset> is "package" where the preset inherits "packaged", at any depth.
set(package_packaged package)
foreach(preset parent hidden IN ZIP_LISTS presets parents hidden)
  list(APPEND package_${preset} ${package_${parent}})
  foreach(kind IN ITEMS build test workflow ${package_${preset}})
    if(NOT hidden AND NOT preset IN_LIST ${kind})
      list(APPEND problems "${preset} has no ${kind} preset")
    endif()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems ", " problems)
  fail("${problems}")
endif()
message("PASS presets: every configure preset has the presets of its kind")
