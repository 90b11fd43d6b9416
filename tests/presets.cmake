# No target drops out unseen: each configure preset not hidden has a build, test and workflow preset, and a package
# one where it inherits "packaged" (at any depth and order): cmake -DPRESETS=<json> [-DUNPACKAGED=<preset>] -P presets.cmake
include("${CMAKE_CURRENT_LIST_DIR}/check.cmake")
file(READ "${PRESETS}" json)
items(presets "${json}" configurePresets name)
foreach(kind IN ITEMS build test package)
  items(${kind} "${json}" ${kind}Presets configurePreset)
endforeach()
items(workflow "${json}" workflowPresets steps 0 name)
if(UNPACKAGED)  # the fault this check must catch: the preset's parents ["linux"], no package preset
  list(REMOVE_ITEM package "${UNPACKAGED}")
  list(FIND presets "${UNPACKAGED}" at)  # -1 where it is missing, which string(JSON) refuses
  string(JSON json SET "${json}" configurePresets ${at} inherits "[\"linux\"]")
endif()
items(hidden "${json}" configurePresets hidden)
items(inherits "${json}" configurePresets inherits)  # one parent's name, or an array as JSON text
set(package_packaged package)  # package_<preset>: "package" where it inherits "packaged"
foreach(pass IN LISTS presets)  # each a generation further: every depth, any order; a cycle ends
  set(problems "")  # the last pass's stand
  foreach(preset parents hidden IN ZIP_LISTS presets inherits hidden)
    string(JSON type ERROR_VARIABLE none TYPE "${parents}")
    if(type STREQUAL "ARRAY")
      items(parents "${parents}" "")
    endif()
    foreach(parent IN LISTS parents)
      list(APPEND package_${preset} ${package_${parent}})
    endforeach()
    list(REMOVE_DUPLICATES package_${preset})
    foreach(kind IN ITEMS build test workflow ${package_${preset}})
      if(NOT hidden AND NOT preset IN_LIST ${kind})
        string(APPEND problems "\n${preset} has no ${kind} preset")
      endif()
    endforeach()
  endforeach()
endforeach()
fail_if("${problems}" "${problems}")
message("PASS presets: every configure preset has the presets of its kind")
