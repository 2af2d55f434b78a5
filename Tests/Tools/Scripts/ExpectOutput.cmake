# Runs a command and checks its exit status and output (for CTest):
#   cmake -DCOMMAND=prog|arg|... -DSTATUS=N -DEXPECT=regex|regex... -P ExpectOutput.cmake
# "|" separates the items of COMMAND and EXPECT; every regex must match the
# output (standard output and standard error together).
string(REPLACE "|" ";" command "${COMMAND}")
string(REPLACE "|" ";" expected "${EXPECT}")
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}")
endif()
foreach(regex IN LISTS expected)
  if(NOT out MATCHES "${regex}")
    message(FATAL_ERROR "no line matches: ${regex}")
  endif()
endforeach()
