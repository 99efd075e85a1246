# hc_set_warnings(<target>): the project's warning set (zero warnings with -Wall -Wextra).
function(hc_set_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wshadow=local)
      if(HC_UNITY_BUILD)
        # In a batch every source counts as an included file, so GCC would
        # flag each coroutine frame or class that holds a type of the file's
        # own anonymous namespace; that is harmless within one batch.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
    if(HC_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
