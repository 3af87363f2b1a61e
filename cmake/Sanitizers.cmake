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
  # clang links its address sanitizer runtime statically into executables only, which leaves a
  # plug-in (linked with --no-undefined) without one. The shared runtime serves both. Named
  # first on every link line, it is the first library loaded, as it must be; the executables
  # find it through their run path.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND "address" IN_LIST TW3_SANITIZE)
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
      OUTPUT_VARIABLE tw3_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(tw3_asan_runtime_dir "${tw3_asan_runtime}" DIRECTORY)
    add_link_options(-shared-libasan ${tw3_asan_runtime} -Wl,-rpath,${tw3_asan_runtime_dir})
    unset(tw3_asan_runtime)
    unset(tw3_asan_runtime_dir)
  endif()
endif()

if(TW3_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TW3_BUILD_FUZZ needs clang with libFuzzer (the fuzz preset uses clang++-19)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
