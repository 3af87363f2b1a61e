# Fails unless the ELF module's dynamic symbol table defines exactly the names in EXPECTED
# (a semicolon-separated list, in any order).
execute_process(COMMAND ${NM} -D --defined-only ${BINARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${BINARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
list(SORT EXPECTED)
if(NOT names STREQUAL EXPECTED)
  message(FATAL_ERROR "the module exports [${names}], not exactly [${EXPECTED}]")
endif()
message(STATUS "exports: ${names}")
