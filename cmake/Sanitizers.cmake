# Sanitizer and fuzzing builds.
#
# TW3_SANITIZE is a list of sanitizers for every target of the build, for example
# "address;undefined" (the asan preset) or "thread" (the tsan preset). A finding aborts the process
# (-fno-sanitize-recover=all), so a test or fuzz run that trips a sanitizer fails instead of
# printing a warning nobody reads. The plug-in binaries are instrumented too: the tests load them
# the way a host does, and the sanitizer runtime of the test executable serves them.
#
# TW3_BUILD_FUZZ builds the libFuzzer targets in fuzz/ (clang only, the fuzz preset). Every other
# target then carries coverage instrumentation, so the fuzzer sees the edges inside the plug-ins.
set(TW3_SANITIZE "" CACHE STRING "Sanitizers for every target, a list such as address;undefined or thread")
option(TW3_BUILD_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(TW3_SANITIZE)
  if("thread" IN_LIST TW3_SANITIZE AND "address" IN_LIST TW3_SANITIZE)
    message(FATAL_ERROR "TW3_SANITIZE: thread and address sanitizers cannot share one build")
  endif()
  list(JOIN TW3_SANITIZE "," tw3_sanitize_joined)
  add_compile_options(-fsanitize=${tw3_sanitize_joined} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${tw3_sanitize_joined})
  unset(tw3_sanitize_joined)
endif()

if(TW3_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TW3_BUILD_FUZZ needs clang with libFuzzer (the fuzz preset uses clang++-19)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
