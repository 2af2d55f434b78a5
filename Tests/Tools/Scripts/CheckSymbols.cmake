# Fails when a symbol of a library names one of the given names (any case):
#   cmake -DNM=nm -DLIBRARY=liborv_core.a -DNAMES=name|name... -P CheckSymbols.cmake
# The symbols are searched as one text (a CMake list would split them at
# the brackets of "[clone .cold]").
execute_process(COMMAND ${NM} -C ${LIBRARY} RESULT_VARIABLE status OUTPUT_VARIABLE symbols
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR symbols STREQUAL "")
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()
string(TOLOWER "${symbols}" symbols)
string(REPLACE "|" ";" names "${NAMES}")
set(found "")
foreach(name IN LISTS names)
  string(TOLOWER "${name}" name)
  string(FIND "${symbols}" "${name}" at)
  if(at GREATER_EQUAL 0)
    string(REGEX MATCH "[^\n]*${name}[^\n]*" line "${symbols}")
    message("${line}")
    string(APPEND found " ${name}")
  endif()
endforeach()
if(NOT found STREQUAL "")
  message(FATAL_ERROR "symbols of ${LIBRARY} hold a product name:${found}")
endif()
string(LENGTH "${symbols}" size)
message("${size} bytes of symbols of ${LIBRARY}, no product name")
