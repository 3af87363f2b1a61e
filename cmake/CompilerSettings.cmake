# Build settings shared by every target of the project.
#
# The clock engine is exact to the operation: every double operation is rounded on its own, in the
# written order. Contraction into fused multiply-adds and fast-math reassociation would change the
# output bits, so both are switched off for every target, including third-party code we compile.
add_compile_options(-ffp-contract=off -fno-fast-math)

# 32-bit x86 must do its double arithmetic in SSE2 registers: the x87 unit keeps 80-bit
# intermediates and rounds twice, which gives other samples than the 64-bit builds.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(X86|x86|i[3-6]86)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# A plug-in binary exports its entry and nothing else.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

option(TW3_WARNINGS_AS_ERRORS "Treat compiler warnings as errors (CI turns this on)" OFF)

# Warnings for the project's own targets (not for GoogleTest and other third-party code).
function(tw3_target_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wdouble-promotion
    -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wnull-dereference
    -Wimplicit-fallthrough -Wmissing-declarations)
  if(TW3_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
