# macOS: the module as the Mach-O bundle Mac hosts load, Tockwhirl3.vst3 in the build folder:
#   Contents/Info.plist        bundle keys, CFBundleExecutable naming the module
#   Contents/PkgInfo           BNDL????
#   Contents/MacOS/Tockwhirl3  the module, universal where the build is (the macos preset)
# exporting GetPluginFactory, bundleEntry and bundleExit and nothing else, signed ad hoc as the
# build's last change to the bundle. Elsewhere this file does nothing.
if(NOT APPLE)
  return()
endif()

set(tw3_vst3_generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(TW3_VST3_BUNDLE_ID com.larkwisper.vst3.Tockwhirl3)
set(TW3_VST3_MINIMUM_MACOS ${CMAKE_OSX_DEPLOYMENT_TARGET})
if(NOT TW3_VST3_MINIMUM_MACOS)
  set(TW3_VST3_MINIMUM_MACOS 10.13)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/Info.plist.in ${tw3_vst3_generated}/Info.plist @ONLY)
file(WRITE ${tw3_vst3_generated}/exports.txt "_GetPluginFactory\n_bundleEntry\n_bundleExit\n")

# The bundle's module lies in Contents/MacOS; the install rules read this.
set(TW3_VST3_MODULE_FOLDER Contents/MacOS CACHE INTERNAL "Where the module lies inside the bundle"
  FORCE)

target_sources(tw3_vst3 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mac_bundle_entry.cpp)
set_target_properties(tw3_vst3 PROPERTIES
  OUTPUT_NAME Tockwhirl3
  PREFIX ""
  SUFFIX ""
  BUNDLE TRUE
  BUNDLE_EXTENSION vst3
  MACOSX_BUNDLE_INFO_PLIST ${tw3_vst3_generated}/Info.plist
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
  LINK_DEPENDS ${tw3_vst3_generated}/exports.txt)
target_link_options(tw3_vst3 PRIVATE
  "LINKER:-exported_symbols_list,${tw3_vst3_generated}/exports.txt")
tw3_seal_mac_bundle(tw3_vst3)
