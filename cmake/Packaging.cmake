# The release zip: Tockwhirl364.dll, Tockwhirl332.dll, Tockwhirl3.so, the Tockwhirl3.lv2 bundle,
# the VST 3 bundle Tockwhirl3.vst3 (Linux, Windows x86-64 and i386 modules), README.md and LICENSE.
#
# The plug-ins come from three build trees. Each Windows tree records where its DLL and its VST 3
# module lie; the native tree's `package` target (CPack, ZIP) collects them, so the Windows trees
# are built first and named in TW3_WINDOWS_BUILD_DIRS:
#
#   cmake --preset mingw64 && cmake --build --preset mingw64
#   cmake --preset mingw32 && cmake --build --preset mingw32
#   cmake --preset release -DTW3_WINDOWS_BUILD_DIRS="build/mingw64;build/mingw32"
#   cmake --build --preset release --target package      # build/release/Tockwhirl3-1.0.0.zip

set(TW3_WINDOWS_BUILD_DIRS "" CACHE STRING
  "Built Windows build trees (relative to the source folder, e.g. build/mingw64;build/mingw32) \
whose DLLs the release zip holds and the fidelity test compares")
set(tw3_deliverable_record ${CMAKE_BINARY_DIR}/deliverable-path.txt)

if(WIN32)
  file(GENERATE OUTPUT ${tw3_deliverable_record} CONTENT "$<TARGET_FILE:Tockwhirl3>")
  # The VST 3 module too: its folder inside the bundle, then its path.
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/vst3-module-path.txt
    CONTENT "${TW3_VST3_MODULE_FOLDER}\n$<TARGET_FILE:tw3_vst3>")
  return()
endif()

# Only this component goes into the zip, and a plain installation leaves it out.
set(tw3_zip_component release_zip)
install(TARGETS Tockwhirl3 LIBRARY DESTINATION . COMPONENT ${tw3_zip_component} EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION . COMPONENT ${tw3_zip_component} EXCLUDE_FROM_ALL)
# The LV2 bundle, whole: its Turtle files and its binary.
if(TARGET tw3_lv2)
  install(DIRECTORY "${TW3_LV2_BUNDLE_DIR}/" DESTINATION Tockwhirl3.lv2
    COMPONENT ${tw3_zip_component} EXCLUDE_FROM_ALL FILES_MATCHING PATTERN "*.ttl")
  install(TARGETS tw3_lv2 LIBRARY DESTINATION Tockwhirl3.lv2
    COMPONENT ${tw3_zip_component} EXCLUDE_FROM_ALL)
endif()

# The DLLs are looked up when the zip is made, so the order of building the trees does not
# matter until then; a tree that is not built stops the packaging with its name.
set(tw3_windows_records)
foreach(dir IN LISTS TW3_WINDOWS_BUILD_DIRS)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${PROJECT_SOURCE_DIR} NORMALIZE)
  list(APPEND tw3_windows_records ${dir}/deliverable-path.txt)
endforeach()
install(CODE "
  set(records \"${tw3_windows_records}\")
  if(NOT records)
    message(FATAL_ERROR \"The release zip needs the Windows DLLs: configure with \"
      \"-DTW3_WINDOWS_BUILD_DIRS=build/mingw64;build/mingw32 after building those presets\")
  endif()
  foreach(record IN LISTS records)
    if(NOT EXISTS \"\${record}\")
      message(FATAL_ERROR \"\${record} is missing: configure and build that Windows tree first\")
    endif()
    file(READ \"\${record}\" dll)
    if(NOT EXISTS \"\${dll}\")
      message(FATAL_ERROR \"\${dll} is missing: build its Windows tree first\")
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}\" TYPE FILE FILES \"\${dll}\")
  endforeach()
" COMPONENT ${tw3_zip_component} EXCLUDE_FROM_ALL)

# The VST 3 bundle, Tockwhirl3.vst3, with the Linux module and the Windows modules of the same
# trees beside it, each in its architecture's folder.
install(TARGETS tw3_vst3 LIBRARY DESTINATION Tockwhirl3.vst3/${TW3_VST3_MODULE_FOLDER}
  COMPONENT ${tw3_zip_component} EXCLUDE_FROM_ALL)
set(tw3_vst3_records)
foreach(dir IN LISTS TW3_WINDOWS_BUILD_DIRS)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${PROJECT_SOURCE_DIR} NORMALIZE)
  list(APPEND tw3_vst3_records ${dir}/vst3-module-path.txt)
endforeach()
install(CODE "
  set(records \"${tw3_vst3_records}\")
  foreach(record IN LISTS records)
    if(NOT EXISTS \"\${record}\")
      message(FATAL_ERROR \"\${record} is missing: configure and build that Windows tree first\")
    endif()
    file(STRINGS \"\${record}\" lines)
    list(GET lines 0 folder)
    list(GET lines 1 module)
    if(NOT EXISTS \"\${module}\")
      message(FATAL_ERROR \"\${module} is missing: build its Windows tree first\")
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/Tockwhirl3.vst3/\${folder}\" TYPE FILE
      FILES \"\${module}\")
  endforeach()
" COMPONENT ${tw3_zip_component} EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Tockwhirl3)
set(CPACK_PACKAGE_VENDOR larkwisper)
set(CPACK_PACKAGE_FILE_NAME Tockwhirl3-${PROJECT_VERSION})
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${tw3_zip_component})
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)  # unpacks into Tockwhirl3-1.0.0/
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
