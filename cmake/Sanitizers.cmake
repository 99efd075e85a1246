# HC_SANITIZE turns on AddressSanitizer and UndefinedBehaviorSanitizer for the
# whole tree (CI runs the tests this way).
#
# Sanitizer builds compile at -O1 with line tables only (-g1): reports still
# name files and lines, and a clean build takes far less time than at -O2 with
# full debug information.
if(HC_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# hc_test_code(<target>...): code that only the tests run (the test
# executables, their doubles and helpers, the loopback and development
# servers). Under the sanitizers it compiles without optimisation: every check
# stays (the sanitizers see at least as much at -O0), and the optimiser, which
# takes more than half of a test file's compile time, is spent only on the
# code that ships. Targets that share a precompiled header must agree on this.
function(hc_test_code)
  if(HC_SANITIZE)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -O0)
    endforeach()
  endif()
endfunction()
