# cmake -DCOMPILER=... -DARGUMENTS=<response file> -DSOURCE=<unit> -DHEADER=<its include>
#       -DOUTCOME=REFUSED|ALLOWED -P check-include.cmake
# Compiles the unit, syntax only. REFUSED passes only when the compiler does not find HEADER
# (any other error is a broken case, not the rule at work); ALLOWED only when it compiles.
execute_process(COMMAND ${COMPILER} -std=c++20 -fPIC -fsyntax-only @${ARGUMENTS} ${SOURCE}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "." "\\." header_pattern "${HEADER}")
# GCC: "fatal error: a/b.h: No such file or directory"; Clang: "fatal error: 'a/b.h' file not found"
set(not_found "${header_pattern}(: No such file or directory|' file not found)")
if(OUTCOME STREQUAL "REFUSED")
  if(result EQUAL 0)
    message(FATAL_ERROR "${HEADER} was found, against the layers:\n${output}")
  endif()
  if(NOT output MATCHES "${not_found}")
    message(FATAL_ERROR "the unit failed, but not for want of ${HEADER}:\n${output}")
  endif()
elseif(OUTCOME STREQUAL "ALLOWED")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should compile here:\n${output}")
  endif()
else()
  message(FATAL_ERROR "OUTCOME is REFUSED or ALLOWED, not '${OUTCOME}'")
endif()
