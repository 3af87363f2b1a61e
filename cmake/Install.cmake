# What `cmake --install` puts where: the VST plug-in into the folder hosts scan, the VST 3 and LV2
# bundles into the per-user VST 3 and LV2 folders, and the render tool into bin/. On macOS only
# the two bundles Mac hosts load: the Audio Unit into ~/Library/Audio/Plug-Ins/Components and the
# VST 3 into ~/Library/Audio/Plug-Ins/VST3, each signed again where it lands; nothing goes into
# the Linux folders, and no VST 2 effect is installed there.
include(GNUInstallDirs)

# A format's default folder: on Windows `windows_folder` under the install prefix (where one is
# given), else the per-user folder `home_folder` under HOME that hosts search, and without a HOME
# `lib_folder` under the prefix's library folder.
function(tw3_default_plugin_folder out windows_folder home_folder lib_folder)
  if(WIN32 AND NOT "${windows_folder}" STREQUAL "")
    set(folder "${windows_folder}")
  elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
    set(folder "$ENV{HOME}/${home_folder}")
  else()
    set(folder "${CMAKE_INSTALL_LIBDIR}/${lib_folder}")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Hosts on Linux scan ~/.vst (and the folders in VST_PATH). A relative folder lies under the
# install prefix, for packages: -DTW3_VST_INSTALL_DIR=lib/vst.
tw3_default_plugin_folder(tw3_default_vst_dir VstPlugins .vst vst)
set(TW3_VST_INSTALL_DIR "${tw3_default_vst_dir}" CACHE STRING
  "Folder the VST plug-in is installed into (default: the per-user VST folder)")

if(NOT APPLE)
  install(TARGETS Tockwhirl3
    LIBRARY DESTINATION "${TW3_VST_INSTALL_DIR}"
    RUNTIME DESTINATION "${TW3_VST_INSTALL_DIR}")
endif()

# A bundle installed on a Mac is signed again where it lands, so that the copy carries a valid
# ad-hoc signature whatever the copy changed.
function(tw3_install_signed_mac_bundle target folder)
  get_target_property(name ${target} OUTPUT_NAME)
  get_target_property(extension ${target} BUNDLE_EXTENSION)
  install(TARGETS ${target} LIBRARY DESTINATION "${folder}")
  install(CODE "
    set(bundle \"\$ENV{DESTDIR}${folder}/${name}.${extension}\")
    execute_process(COMMAND codesign --force --sign - --timestamp=none \"\${bundle}\"
      RESULT_VARIABLE signed)
    if(NOT signed EQUAL 0)
      message(FATAL_ERROR \"codesign failed on \${bundle}\")
    endif()")
endfunction()

# The Audio Unit is a bundle (Tockwhirl3.component) that only macOS hosts load: it goes into the
# user's Components folder.
if(APPLE AND TARGET tw3_au)
  set(TW3_AU_INSTALL_DIR "$ENV{HOME}/Library/Audio/Plug-Ins/Components" CACHE PATH
    "Folder the Audio Unit bundle is installed into")
  tw3_install_signed_mac_bundle(tw3_au "${TW3_AU_INSTALL_DIR}")
endif()

# The LV2 bundle: hosts on Linux search ~/.lv2 (and the folders in LV2_PATH). A relative folder
# lies under the install prefix, for packages: -DTW3_LV2_INSTALL_DIR=lib/lv2.
if(TARGET tw3_lv2 AND NOT APPLE)
  tw3_default_plugin_folder(tw3_default_lv2_dir "" .lv2 lv2)
  set(TW3_LV2_INSTALL_DIR "${tw3_default_lv2_dir}" CACHE STRING
    "Folder the LV2 bundle is installed into (default: the per-user LV2 folder)")
  install(DIRECTORY "${TW3_LV2_BUNDLE_DIR}/" DESTINATION "${TW3_LV2_INSTALL_DIR}/Tockwhirl3.lv2"
    FILES_MATCHING PATTERN "*.ttl")
  install(TARGETS tw3_lv2 LIBRARY DESTINATION "${TW3_LV2_INSTALL_DIR}/Tockwhirl3.lv2")
endif()

# The VST 3 bundle, Tockwhirl3.vst3 with this build's module inside: Linux hosts scan ~/.vst3
# (and /usr/local/lib/vst3, /usr/lib/vst3); Windows ones Common Files\VST3; Mac hosts
# ~/Library/Audio/Plug-Ins/VST3 (and /Library/Audio/Plug-Ins/VST3), where the whole Mach-O bundle
# goes.
if(APPLE)
  set(TW3_VST3_INSTALL_DIR "$ENV{HOME}/Library/Audio/Plug-Ins/VST3" CACHE PATH
    "Folder the VST 3 bundle is installed into")
  tw3_install_signed_mac_bundle(tw3_vst3 "${TW3_VST3_INSTALL_DIR}")
else()
  tw3_default_plugin_folder(tw3_default_vst3_dir VST3 .vst3 vst3)
  set(TW3_VST3_INSTALL_DIR "${tw3_default_vst3_dir}" CACHE STRING
    "Folder the VST 3 bundle is installed into (default: the per-user VST 3 folder)")
  install(TARGETS tw3_vst3
    LIBRARY DESTINATION "${TW3_VST3_INSTALL_DIR}/Tockwhirl3.vst3/${TW3_VST3_MODULE_FOLDER}")
endif()

# The CLAP plug-in, Tockwhirl3.clap: Linux hosts search ~/.clap (and /usr/lib/clap), Windows ones
# Common Files\CLAP (and %LOCALAPPDATA%\Programs\Common\CLAP), Mac hosts
# ~/Library/Audio/Plug-Ins/CLAP (and /Library/Audio/Plug-Ins/CLAP), where the whole bundle goes.
if(TARGET tw3_clap)
  if(APPLE)
    set(TW3_CLAP_INSTALL_DIR "$ENV{HOME}/Library/Audio/Plug-Ins/CLAP" CACHE PATH
      "Folder the CLAP bundle is installed into")
    tw3_install_signed_mac_bundle(tw3_clap "${TW3_CLAP_INSTALL_DIR}")
  else()
    tw3_default_plugin_folder(tw3_default_clap_dir CLAP .clap clap)
    set(TW3_CLAP_INSTALL_DIR "${tw3_default_clap_dir}" CACHE STRING
      "Folder the CLAP plug-in is installed into (default: the per-user CLAP folder)")
    install(TARGETS tw3_clap
      LIBRARY DESTINATION "${TW3_CLAP_INSTALL_DIR}"
      RUNTIME DESTINATION "${TW3_CLAP_INSTALL_DIR}")
  endif()
endif()

if(TARGET tockwhirl3-render)
  install(TARGETS tockwhirl3-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
