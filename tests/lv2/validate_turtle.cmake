# Runs the LV2 validator on FILES; fails on a missing validator, an error it reports or a
# non-zero status. Its "Skipping file" notes about vocabulary files Debian does not ship are noise.
if(NOT VALIDATOR)
  message(FATAL_ERROR "lv2_validate is not installed (Debian package lv2-dev, with sordi)")
endif()
execute_process(COMMAND ${VALIDATOR} ${FILES}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
string(REGEX REPLACE "Skipping file [^\n]*\n" "" report "${out}${err}")
message(STATUS "${report}")
if(NOT result EQUAL 0 OR NOT report MATCHES "Found 0 errors")
  message(FATAL_ERROR "the validator rejected the Turtle (status ${result})")
endif()
