# What the release packages are made from (`scripts/package`, see docs/packaging.md).
#
# Every tree records the version of the sources it was built from, and what the packages take
# from it: a Windows tree the paths of its VST 2 DLL, its VST 3 module (with its folder inside the
# bundle) and its CLAP module; the native tree installs its plug-ins and the render tool, laid out
# as under /usr, through the install component `release`, which a plain installation leaves out:
#
#   cmake --install build/ci --component release --prefix STAGE/usr
#
# gives STAGE/usr/lib/lv2/Tockwhirl3.lv2/, STAGE/usr/lib/vst3/Tockwhirl3.vst3/, STAGE/usr/lib/vst/
# Tockwhirl3.so, STAGE/usr/lib/clap/Tockwhirl3.clap (where CLAP is built) and
# STAGE/usr/bin/tockwhirl3-render.

set(TW3_WINDOWS_BUILD_DIRS "" CACHE STRING
  "Built Windows build trees (relative to the source folder, e.g. build/mingw64;build/mingw32) \
whose DLLs the fidelity test compares")

file(WRITE ${CMAKE_BINARY_DIR}/release-version.txt "${PROJECT_VERSION}\n")

if(WIN32)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/deliverable-path.txt CONTENT "$<TARGET_FILE:Tockwhirl3>")
  # The VST 3 module too: its folder inside the bundle, then its path.
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/vst3-module-path.txt
    CONTENT "${TW3_VST3_MODULE_FOLDER}\n$<TARGET_FILE:tw3_vst3>")
  if(TARGET tw3_clap)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/clap-module-path.txt CONTENT "$<TARGET_FILE:tw3_clap>")
  endif()
  return()
endif()
# On a Mac the package is made from the built bundles themselves (scripts/package-macos).
if(APPLE)
  return()
endif()

set(tw3_release_component release)
install(TARGETS Tockwhirl3 LIBRARY DESTINATION lib/vst
  COMPONENT ${tw3_release_component} EXCLUDE_FROM_ALL)
install(TARGETS tw3_vst3 LIBRARY DESTINATION lib/vst3/Tockwhirl3.vst3/${TW3_VST3_MODULE_FOLDER}
  COMPONENT ${tw3_release_component} EXCLUDE_FROM_ALL)
# The LV2 bundle, whole: its Turtle files and its binary.
if(TARGET tw3_lv2)
  install(DIRECTORY "${TW3_LV2_BUNDLE_DIR}/" DESTINATION lib/lv2/Tockwhirl3.lv2
    COMPONENT ${tw3_release_component} EXCLUDE_FROM_ALL FILES_MATCHING PATTERN "*.ttl")
  install(TARGETS tw3_lv2 LIBRARY DESTINATION lib/lv2/Tockwhirl3.lv2
    COMPONENT ${tw3_release_component} EXCLUDE_FROM_ALL)
endif()
if(TARGET tw3_clap)
  install(TARGETS tw3_clap LIBRARY DESTINATION lib/clap
    COMPONENT ${tw3_release_component} EXCLUDE_FROM_ALL)
endif()
if(TARGET tockwhirl3-render)
  install(TARGETS tockwhirl3-render RUNTIME DESTINATION bin
    COMPONENT ${tw3_release_component} EXCLUDE_FROM_ALL)
endif()
