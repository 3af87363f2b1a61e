# macOS only: validates the built bundle with auval. auval finds a unit by its codes among the
# installed components, so the bundle is copied into the user's Components folder first and the
# component registrar (which caches the scan) is made to scan again.
set(components "$ENV{HOME}/Library/Audio/Plug-Ins/Components")
get_filename_component(name "${BUNDLE}" NAME)
file(MAKE_DIRECTORY "${components}")
file(REMOVE_RECURSE "${components}/${name}")
file(COPY "${BUNDLE}" DESTINATION "${components}")
execute_process(COMMAND killall -9 AudioComponentRegistrar)  # not running is fine
execute_process(COMMAND auval -v ${TYPE} ${SUBTYPE} ${MANUFACTURER}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0 OR NOT output MATCHES "AU VALIDATION SUCCEEDED")
  message(FATAL_ERROR "auval -v ${TYPE} ${SUBTYPE} ${MANUFACTURER} failed (status ${result})")
endif()
