# Checks every #include of the feature areas against the area map.
#
#   cmake -P scripts/check_area_includes.cmake            (the checkout it lies in)
#   cmake -DROOT=<tree> -P scripts/check_area_includes.cmake
#
# Fails (exit status 1, one line per fault) when
#  - a file of src/features/<area>/ or tests/features/<area>/ includes a
#    header of another area that the map (src/features/areas.cmake) does not
#    let <area> use, or anything of a used area other than its data/ and
#    state/ (its ui/, its register function), or more than the data/ of an
#    area the map names as "<area>/data" (the tests of an area may also include
#    the test doubles at the top of a used area's test folder);
#  - data/ or state/ of an area includes its own ui/;
#  - store/, core/ or shell/ include anything of src/features/;
#  - a folder of src/features/ is not an area of the map, or the map has a
#    cycle.
# Includes are read as written ("features/reception/data/x.h"), and relative
# ones ("../../finance/...") are resolved against the including file.

cmake_minimum_required(VERSION 3.25)

get_filename_component(HERE "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT ROOT)
  set(ROOT "${HERE}")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
if(NOT MAP)
  set(MAP "${ROOT}/src/features/areas.cmake")
endif()

include("${HERE}/src/features/area_map.cmake")
include("${MAP}")
get_property(AREAS GLOBAL PROPERTY HC_FEATURE_AREAS)

set(FAULTS "")
macro(fault text)
  list(APPEND FAULTS "${text}")
endmacro()

# The map itself: known areas only, no cycles.
foreach(area IN LISTS AREAS)
  get_property(uses GLOBAL PROPERTY HC_AREA_USES_${area})
  foreach(used IN LISTS uses)
    string(REGEX REPLACE "/.*" "" usedArea "${used}")
    if(NOT usedArea IN_LIST AREAS)
      fault("areas.cmake: ${area} uses ${used}, which is not an area of the map")
    endif()
  endforeach()
  # Everything reachable from the area; the area itself among it is a cycle.
  set(seen "")
  set(todo ${uses})
  while(todo)
    list(POP_FRONT todo next)
    string(REGEX REPLACE "/.*" "" next "${next}")
    if(next STREQUAL area)
      fault("areas.cmake: ${area} reaches itself through the areas it uses")
      break()
    endif()
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      get_property(more GLOBAL PROPERTY HC_AREA_USES_${next})
      list(APPEND todo ${more})
    endif()
  endwhile()
endforeach()

file(GLOB featureDirs LIST_DIRECTORIES true RELATIVE "${ROOT}/src/features"
     "${ROOT}/src/features/*")
foreach(dir IN LISTS featureDirs)
  if(IS_DIRECTORY "${ROOT}/src/features/${dir}" AND NOT dir IN_LIST AREAS)
    fault("src/features/${dir}: not an area of areas.cmake (add its line there)")
  endif()
endforeach()

# The features/... path a written include names, or "" when it names none.
function(feature_target file written out)
  set(result "")
  if(written MATCHES "^features/")
    set(result "${written}")
  elseif(written MATCHES "\\.\\.")
    get_filename_component(dir "${file}" DIRECTORY)
    get_filename_component(resolved "${dir}/${written}" ABSOLUTE)
    string(FIND "${resolved}" "${ROOT}/src/features/" at)
    if(at EQUAL 0)
      file(RELATIVE_PATH result "${ROOT}/src" "${resolved}")
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The written includes of a file, as "<line>|<path>".
function(includes_of file out)
  file(STRINGS "${file}" lines)
  set(result "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      list(APPEND result "${number}|${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The areas' own files and their tests.
foreach(base src/features tests/features)
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${base}/*.h" "${ROOT}/${base}/*.cpp")
  foreach(rel IN LISTS files)
    set(area "")
    set(part "")
    if(rel MATCHES "^${base}/([^/]+)/(([^/]+)/)?")
      set(area "${CMAKE_MATCH_1}")
      set(part "${CMAKE_MATCH_3}")
    endif()
    if(area STREQUAL "")
      continue()  # beside the areas (the shared precompiled header)
    endif()
    if(NOT area IN_LIST AREAS)
      if(base STREQUAL "tests/features")
        fault("${rel}: lies in no area of areas.cmake")
      endif()
      continue()  # src/features/<folder> is reported once above
    endif()
    get_property(uses GLOBAL PROPERTY HC_AREA_USES_${area})
    includes_of("${ROOT}/${rel}" written)
    foreach(entry IN LISTS written)
      string(REGEX REPLACE "\\|.*" "" number "${entry}")
      string(REGEX REPLACE "^[0-9]+\\|" "" path "${entry}")
      feature_target("${ROOT}/${rel}" "${path}" target)
      if(target STREQUAL "")
        continue()
      endif()
      set(otherPart "")
      if(NOT target MATCHES "^features/([^/]+)/(([^/]+)/)?")
        continue()
      endif()
      set(other "${CMAKE_MATCH_1}")
      set(otherPart "${CMAKE_MATCH_3}")
      set(where "${rel}:${number}: includes ${path}")
      if(other STREQUAL area)
        if(base STREQUAL "src/features" AND (part STREQUAL "data" OR part STREQUAL "state")
           AND otherPart STREQUAL "ui")
          fault("${where}: ${area}'s ${part}/ may not include its own ui/")
        endif()
      elseif(NOT other IN_LIST uses AND NOT "${other}/data" IN_LIST uses)
        fault("${where}: ${area} may not use ${other} (areas.cmake)")
      elseif(base STREQUAL "tests/features" AND otherPart STREQUAL "" AND other IN_LIST uses
             AND EXISTS "${ROOT}/tests/${target}")
        # A test double of a used area's data (tests/features/<other>/fake_*.h).
      elseif(otherPart STREQUAL "ui")
        fault("${where}: no area includes another area's ui/")
      elseif(NOT otherPart STREQUAL "data" AND NOT otherPart STREQUAL "state")
        fault("${where}: ${area} may use only the data/ and state/ of ${other}")
      elseif(otherPart STREQUAL "state" AND NOT other IN_LIST uses)
        fault("${where}: ${area} may use only the data/ of ${other} (areas.cmake)")
      endif()
    endforeach()
  endforeach()
endforeach()

# The layers below the features never include them.
foreach(layer store core shell)
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/src/${layer}/*.h"
       "${ROOT}/src/${layer}/*.cpp")
  foreach(rel IN LISTS files)
    includes_of("${ROOT}/${rel}" written)
    foreach(entry IN LISTS written)
      string(REGEX REPLACE "\\|.*" "" number "${entry}")
      string(REGEX REPLACE "^[0-9]+\\|" "" path "${entry}")
      feature_target("${ROOT}/${rel}" "${path}" target)
      if(NOT target STREQUAL "")
        fault("${rel}:${number}: includes ${path}: ${layer} never includes a feature area")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH FAULTS count)
if(count GREATER 0)
  foreach(line IN LISTS FAULTS)
    message("${line}")
  endforeach()
  message(FATAL_ERROR "${count} include(s) or map entries break the area map")
endif()
message(STATUS "Area includes follow the area map")
