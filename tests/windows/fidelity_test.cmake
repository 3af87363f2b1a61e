# The fidelity test across deliverables, run in the native tree after the Windows trees are built:
# this tree's Tockwhirl3.so and each Windows tree's DLL (under Wine) play one schedule, and the
# samples must agree (fidelity_test.py says how closely).
#
# TW3_WINDOWS_BUILD_DIRS, the cache variable that names those trees, is declared in
# cmake/Packaging.cmake, which collects their DLLs for the release packages.
if(NOT TW3_WINDOWS_BUILD_DIRS)
  return()
endif()

set(windows_command_files)
foreach(dir IN LISTS TW3_WINDOWS_BUILD_DIRS)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
  list(APPEND windows_command_files --windows ${dir}/tests/windows/render-command.txt)
endforeach()
add_test(NAME fidelity.every_deliverable_plays_the_same_samples
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/fidelity_test.py
    --work ${CMAKE_CURRENT_BINARY_DIR}/renders
    --native ${CMAKE_CURRENT_BINARY_DIR}/render-command.txt ${windows_command_files})
