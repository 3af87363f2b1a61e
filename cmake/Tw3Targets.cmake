# The target kinds the project has many of, each written once: a plug-in binary and the test of
# its exports, a GoogleTest suite, a target (suite, benchmark, fuzzer) that opens the built plug-in
# as a host does, and a round trip through Ardour. At the end, the check that no target offers the
# repository root as an include directory.

# Test programs of a cross build run under an emulator (Wine, qemu), whose cold start takes
# seconds; ctest lists each suite's tests at its own start and gives up after this long.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(TW3_TEST_LISTING_TIMEOUT 60 CACHE STRING "Seconds a suite may take to list its tests")
else()
  set(TW3_TEST_LISTING_TIMEOUT 30 CACHE STRING "Seconds a suite may take to list its tests")
endif()

# tw3_add_plugin_module(<target> SOURCES <file>...
#                       [OUTPUT_NAME <name>]
#                       [VERSION_SCRIPT <file>]     ELF: the symbols the binary exports
#                       [DEF_FILE <file>]           Windows: the same, as a module definition
#                       [EXPORTED_SYMBOLS <file>])  macOS: the same, as an exported-symbols list
#
# A binary a host loads by its file name: a MODULE library without the "lib" prefix, every symbol
# hidden except those in its export list, every reference resolved at link time (a missing symbol
# fails the build instead of the host's load), and the project's warnings.
function(tw3_add_plugin_module target)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
    "OUTPUT_NAME;VERSION_SCRIPT;DEF_FILE;EXPORTED_SYMBOLS" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "tw3_add_plugin_module(${target}): SOURCES needed; unknown: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(list_file VERSION_SCRIPT DEF_FILE EXPORTED_SYMBOLS)
    if(arg_${list_file})
      cmake_path(ABSOLUTE_PATH arg_${list_file} BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
  endforeach()

  add_library(${target} MODULE ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(arg_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME})
  endif()

  if(WIN32)
    if(arg_DEF_FILE)
      target_sources(${target} PRIVATE ${arg_DEF_FILE})
    endif()
  elseif(APPLE)
    target_link_options(${target} PRIVATE LINKER:-undefined,error)
    if(arg_EXPORTED_SYMBOLS)
      target_link_options(${target} PRIVATE LINKER:-exported_symbols_list,${arg_EXPORTED_SYMBOLS})
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_EXPORTED_SYMBOLS})
    endif()
  else()
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
    if(arg_VERSION_SCRIPT)
      target_link_options(${target} PRIVATE LINKER:--version-script=${arg_VERSION_SCRIPT})
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_VERSION_SCRIPT})
    endif()
  endif()
  tw3_target_warnings(${target})
endfunction()

# tw3_add_exports_test(<test-name> PLUGIN <plugin-target> EXPORTS <symbol>...)
#
# A test that the built ELF plug-in exports exactly these symbols and nothing else. Windows DLLs
# have their own check of the export table (tests/windows/check_pe.py); on other platforms no
# test is added.
function(tw3_add_exports_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PLUGIN" "EXPORTS")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_PLUGIN OR NOT arg_EXPORTS)
    message(FATAL_ERROR "tw3_add_exports_test(${name}): PLUGIN and EXPORTS needed; unknown: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(WIN32 OR APPLE)
    return()
  endif()
  list(JOIN arg_EXPORTS ";" expected)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DBINARY=$<TARGET_FILE:${arg_PLUGIN}>
            "-DEXPECTED=${expected}" -P ${TW3_CHECK_EXPORTS_SCRIPT})
endfunction()
set(TW3_CHECK_EXPORTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckExports.cmake)

# tw3_add_ardour_test(<test-name> SCRIPT <python-script> [ARGS <argument>...])
#
# A plug-in in Ardour 7, headless: the script runs with ARGS and `--ardour-lua <Ardour's Lua
# session tool>`, within five minutes, labelled host;ardour. Without Ardour installed the script
# fails with a message naming what is missing. Sanitizer and Windows builds add no test: Ardour's
# programs carry no sanitizer runtime, so they cannot load an instrumented plug-in, and they run
# on this machine only.
# The scripts share their Ardour home, session script and checks (tests/support/hosts/).
function(tw3_add_ardour_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCRIPT" "ARGS")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SCRIPT)
    message(FATAL_ERROR "tw3_add_ardour_test(${name}): SCRIPT needed; unknown: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(WIN32 OR TW3_SANITIZE)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(TW3_ARDOUR_LUA ardour7-lua DOC "Ardour 7's headless Lua session tool")
  if(TW3_ARDOUR_LUA)
    set(lua ${TW3_ARDOUR_LUA})
  else()
    set(lua ardour7-lua)  # the script names it when it is missing
  endif()
  cmake_path(ABSOLUTE_PATH arg_SCRIPT BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME ${name}
    COMMAND Python3::Interpreter ${arg_SCRIPT} ${arg_ARGS} --ardour-lua ${lua})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "host;ardour")
endfunction()

# tw3_add_gtest_suite(<target> SOURCES <file>...
#                     [LIBRARIES <library>...]   linked PRIVATE, beside GoogleTest
#                     [TEST_PREFIX <prefix>]     put in front of every CTest name, e.g. "au."
#                     [NO_MAIN])                 the suite brings its own main()
#
# A GoogleTest program with the project's warnings, its tests registered with CTest one by one.
# The CTest name of a test is exactly its GoogleTest name (after the prefix): a parameter's
# printed value never becomes part of it, so `ctest -R` and `--gtest_filter` take the same name,
# and the name stays the same from build to build.
function(tw3_add_gtest_suite target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_MAIN" "TEST_PREFIX" "SOURCES;LIBRARIES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "tw3_add_gtest_suite(${target}): SOURCES needed; unknown: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${target} ${arg_SOURCES})
  if(arg_NO_MAIN)
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} GTest::gtest)
  else()
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  endif()
  tw3_target_warnings(${target})
  if(arg_TEST_PREFIX)
    tw3_register_gtest_cases(${target} TEST_PREFIX ${arg_TEST_PREFIX})
  else()
    tw3_register_gtest_cases(${target})
  endif()
endfunction()

# tw3_register_gtest_cases(<target> [TEST_PREFIX <prefix>] [PROPERTIES <name> <value>...])
#
# Registers a GoogleTest program's cases with CTest as tw3_add_gtest_suite does; call it again
# to run the same cases a second way (another prefix, an environment variable in PROPERTIES).
function(tw3_register_gtest_cases target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX" "PROPERTIES")
  set(options
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${TW3_TEST_LISTING_TIMEOUT}
    NO_PRETTY_VALUES
    NO_PRETTY_TYPES)
  if(arg_TEST_PREFIX)
    list(APPEND options TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  if(arg_PROPERTIES)
    list(APPEND options PROPERTIES ${arg_PROPERTIES})
  endif()
  gtest_discover_tests(${target} ${options})
endfunction()

# tw3_use_built_plugin(<target> PLUGIN <plugin-target> DEFINE <macro>
#                      [PATH <path>]        default: the plug-in target's file
#                      [ENV <variable>])
#
# For a target that opens the built plug-in the way a host does: <macro> is defined to the
# plug-in's path (a string literal) and the plug-in is built first. With ENV, <macro>_ENV names
# the environment variable that points the program at another binary at run time (an installed
# copy, an older build); tw3::test::builtPluginPath() in test_support/built_plugin.h reads both.
function(tw3_use_built_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PLUGIN;DEFINE;PATH;ENV" "")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_PLUGIN OR NOT arg_DEFINE)
    message(FATAL_ERROR "tw3_use_built_plugin(${target}): PLUGIN and DEFINE needed; unknown: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_PATH)
    set(arg_PATH "$<TARGET_FILE:${arg_PLUGIN}>")
  endif()
  target_compile_definitions(${target} PRIVATE ${arg_DEFINE}="${arg_PATH}")
  if(arg_ENV)
    target_compile_definitions(${target} PRIVATE ${arg_DEFINE}_ENV="${arg_ENV}")
  endif()
  add_dependencies(${target} ${arg_PLUGIN})
endfunction()

# No target offers the repository root to its users: with it, any folder could include any other
# and the direction of dependencies would hold by convention only. Checked once every folder of
# the build has declared its targets.
function(tw3_check_include_roots)
  set(folders ${PROJECT_SOURCE_DIR})
  set(offending)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(offered ${target} INTERFACE_INCLUDE_DIRECTORIES)
      if(offered)
        foreach(entry IN LISTS offered)
          string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" entry "${entry}")
          cmake_path(NORMAL_PATH entry)
          string(REGEX REPLACE "/$" "" entry "${entry}")
          if(entry STREQUAL PROJECT_SOURCE_DIR)
            list(APPEND offending ${target})
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  if(offending)
    message(FATAL_ERROR "These targets offer the repository root as a PUBLIC or INTERFACE include "
      "directory: ${offending}. Give each an include/ folder of its own, or make the root PRIVATE.")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tw3_check_include_roots)

# The last build steps of a Mac bundle (the Audio Unit, the VST 3, the CLAP): its PkgInfo, then
# the ad-hoc signature as the very last change to the bundle (any later edit would break the
# seal; arm64 code without a valid signature does not run). The Darwin dry run on Linux
# (TW3_AU_DARWIN_DRY_RUN) has no codesign and signs nothing.
function(tw3_seal_mac_bundle target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_BUNDLE_CONTENT_DIR:${target}>/PkgInfo
            -DTEXT=BNDL???? -P ${PROJECT_SOURCE_DIR}/cmake/WriteFile.cmake
    VERBATIM)
  if(NOT TW3_AU_DARWIN_DRY_RUN)
    find_program(TW3_CODESIGN codesign REQUIRED)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${TW3_CODESIGN} --force --sign - --timestamp=none $<TARGET_BUNDLE_DIR:${target}>
      VERBATIM)
  endif()
endfunction()
