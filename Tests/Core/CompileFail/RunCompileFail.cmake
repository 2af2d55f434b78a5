# Compiles SOURCE once per case 0..LAST_CASE (-DORV_CASE=N) with the flags
# in CONFIG (ORV_CXX, ORV_FLAGS). Case 0 must compile; every other case must
# fail with the compiler's unused-result diagnostic.
include(${CONFIG})
set(failures "")
foreach(n RANGE 0 ${LAST_CASE})
  execute_process(
    COMMAND ${ORV_CXX} ${ORV_FLAGS} -fsyntax-only -DORV_CASE=${n} ${SOURCE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(n EQUAL 0)
    if(NOT rc EQUAL 0)
      string(APPEND failures "case 0 (every result used) does not compile:\n${out}\n")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND failures "case ${n} compiles, though it drops a CError* result\n")
  elseif(NOT out MATCHES "ignoring return value[^\n]*nodiscard[^\n]*-Werror=unused-result")
    string(APPEND failures "case ${n} fails for another reason:\n${out}\n")
  else()
    message(STATUS "case ${n}: refused as expected")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
