# hc_area(<area> [USES <area>|<area>/data ...]): one line of the area map
# (areas.cmake). Read by the build (src/features/CMakeLists.txt) and by the
# include check (scripts/check_area_includes.cmake).
function(hc_area name)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY HC_FEATURE_AREAS ${name})
  set_property(GLOBAL PROPERTY HC_AREA_USES_${name} "${ARG_USES}")
endfunction()
