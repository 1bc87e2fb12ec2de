# Warnings for every target of ours: call vilkuset_warnings(target).
function(vilkuset_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  if(VILKUSET_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
