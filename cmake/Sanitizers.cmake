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
