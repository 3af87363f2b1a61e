# Tests of the Windows build trees: the DLL's headers, its arithmetic, and the Wine runner. The
# host-style VST suite and the engine suite run here too, under Wine, from their own folders.

# The Wine prefix of this build tree, made once at build time: ctest reads the GoogleTest programs'
# test lists under Wine at its start, within seconds, and making a prefix takes longer.
set(wine_prefix_ready ${CMAKE_BINARY_DIR}/wine-prefix/.wine-run-ready)
add_custom_command(OUTPUT ${wine_prefix_ready}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --init
  COMMENT "Creating the Wine prefix for the tests")
add_custom_target(wine_prefix ALL DEPENDS ${wine_prefix_ready})

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(machine x86-64)
  set(other_machine i386)
else()
  set(machine i386)
  set(other_machine x86-64)
endif()
set(check_pe ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_pe.py)
set(plugin_entries --entry VSTPluginMain --entry main)

# The plug-in: the right machine, both entry names on one function, system imports only.
add_test(NAME pe.plugin_dll
  COMMAND ${check_pe} $<TARGET_FILE:Tockwhirl3> --machine ${machine} ${plugin_entries})

# The same check must see each fault: DLLs built with one fault each, and the other machine type.
add_library(pe_fixture_two_entries SHARED pe_fixtures/two_entries.cpp pe_fixtures/two_entries.def)
add_library(pe_fixture_helper SHARED pe_fixtures/helper.cpp)
add_library(pe_fixture_foreign_import SHARED
  pe_fixtures/foreign_import.cpp pe_fixtures/foreign_import.def)
target_link_libraries(pe_fixture_foreign_import PRIVATE pe_fixture_helper)
foreach(fixture pe_fixture_two_entries pe_fixture_helper pe_fixture_foreign_import)
  set_target_properties(${fixture} PROPERTIES PREFIX "")
  tw3_target_warnings(${fixture})
endforeach()
add_test(NAME pe.sees_entries_on_two_functions
  COMMAND ${check_pe} $<TARGET_FILE:pe_fixture_two_entries> --machine ${machine} ${plugin_entries})
set_tests_properties(pe.sees_entries_on_two_functions PROPERTIES
  PASS_REGULAR_EXPRESSION "entry names lie at different addresses")
add_test(NAME pe.sees_a_foreign_import
  COMMAND ${check_pe} $<TARGET_FILE:pe_fixture_foreign_import> --machine ${machine} ${plugin_entries})
set_tests_properties(pe.sees_a_foreign_import PROPERTIES
  PASS_REGULAR_EXPRESSION "imports DLLs that Windows does not ship: \\['pe_fixture_helper.dll'\\]")
add_test(NAME pe.sees_the_other_machine
  COMMAND ${check_pe} $<TARGET_FILE:Tockwhirl3> --machine ${other_machine} ${plugin_entries})
set_tests_properties(pe.sees_the_other_machine PROPERTIES PASS_REGULAR_EXPRESSION "machine type")

# Double arithmetic in SSE2 registers: no x87 arithmetic in the engine or the plug-in's own code,
# apart from the Audio Unit's 80-bit extended noise.
add_test(NAME arithmetic.no_x87
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_x87.py
    --objdump ${CMAKE_OBJDUMP} --allow ExtendedNoise
    $<TARGET_FILE:tw3_engine> $<TARGET_OBJECTS:Tockwhirl3>
  COMMAND_EXPAND_LISTS)

# The Wine runner itself: status and arguments through, and a loud refusal without its loader.
add_executable(wine_run_probe wine_run_probe.cpp)
tw3_target_warnings(wine_run_probe)
add_test(NAME wine_run.passes_status_and_refuses_without_wine
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/wine_run_test.py
    $<TARGET_FILE:wine_run_probe> ${CMAKE_CROSSCOMPILING_EMULATOR})
