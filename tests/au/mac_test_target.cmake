# The Mac that builds (and runs) the tests: its architecture and its macOS version, for the test
# programs and the harness of the folder that includes this file.
execute_process(COMMAND sw_vers -productVersion
  OUTPUT_VARIABLE tw3_mac_version OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE tw3_sw_vers)
if(NOT tw3_sw_vers EQUAL 0 OR NOT tw3_mac_version MATCHES "^([0-9]+)\\.([0-9]+)")
  message(FATAL_ERROR "sw_vers did not give this Mac's version: '${tw3_mac_version}'")
endif()
set(CMAKE_OSX_DEPLOYMENT_TARGET "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
set(CMAKE_OSX_ARCHITECTURES "${CMAKE_HOST_SYSTEM_PROCESSOR}")
message(STATUS "Audio Unit tests: built for ${CMAKE_OSX_ARCHITECTURES}, macOS ${CMAKE_OSX_DEPLOYMENT_TARGET}")
