# What `cmake --install` puts where: the VST plug-in into the folder hosts scan, the Audio Unit
# bundle into the user's Components folder on macOS, and the render tool into bin/.
include(GNUInstallDirs)

# Hosts on Linux scan ~/.vst (and the folders in VST_PATH). A relative folder lies under the
# install prefix, for packages: -DTW3_VST_INSTALL_DIR=lib/vst.
if(WIN32)
  set(tw3_default_vst_dir VstPlugins)
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  set(tw3_default_vst_dir "$ENV{HOME}/.vst")
else()
  set(tw3_default_vst_dir ${CMAKE_INSTALL_LIBDIR}/vst)
endif()
set(TW3_VST_INSTALL_DIR "${tw3_default_vst_dir}" CACHE STRING
  "Folder the VST plug-in is installed into (default: the per-user VST folder)")

install(TARGETS Tockwhirl3
  LIBRARY DESTINATION "${TW3_VST_INSTALL_DIR}"
  RUNTIME DESTINATION "${TW3_VST_INSTALL_DIR}")

# The Audio Unit is a bundle (Tockwhirl3.component) that only macOS hosts load: it goes into the
# user's Components folder, and is signed again where it lands, so that the copy carries a valid
# ad-hoc signature whatever the copy changed.
if(APPLE AND TARGET tw3_au)
  set(TW3_AU_INSTALL_DIR "$ENV{HOME}/Library/Audio/Plug-Ins/Components" CACHE PATH
    "Folder the Audio Unit bundle is installed into")
  get_filename_component(tw3_au_bundle "${TW3_AU_BUNDLE_DIR}" NAME)
  install(TARGETS tw3_au LIBRARY DESTINATION "${TW3_AU_INSTALL_DIR}")
  install(CODE "
    set(bundle \"\$ENV{DESTDIR}${TW3_AU_INSTALL_DIR}/${tw3_au_bundle}\")
    execute_process(COMMAND codesign --force --sign - --timestamp=none \"\${bundle}\"
      RESULT_VARIABLE signed)
    if(NOT signed EQUAL 0)
      message(FATAL_ERROR \"codesign failed on \${bundle}\")
    endif()")
endif()

if(TARGET tockwhirl3-render)
  install(TARGETS tockwhirl3-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
