# The product's bundle in hosts: orvload's validator checks, and Ardour
# headless when ardour7-lua is installed (only in builds without a
# sanitizer: Ardour cannot load an instrumented module).
add_test(NAME Products_OrvloadCheckTandemEcho
         COMMAND $<TARGET_FILE:orvload> check ${CMAKE_BINARY_DIR}/TandemEcho.vst3)
set_tests_properties(Products_OrvloadCheckTandemEcho PROPERTIES
  PASS_REGULAR_EXPRESSION "orvload: all [0-9]+ checks passed" FAIL_REGULAR_EXPRESSION "FAIL" TIMEOUT 600)

find_program(ORV_ARDOUR_LUA ardour7-lua)
if(ORV_ARDOUR_LUA AND ORV_SANITIZE STREQUAL "" AND EXISTS /usr/lib/ardour7/ardour-vst3-scanner)
  add_test(NAME Products_ArdourTandemEcho
           COMMAND ${CMAKE_SOURCE_DIR}/Tests/Audio/VST/ardour-run.sh ${CMAKE_BINARY_DIR}/TandemEcho.vst3
                   ${CMAKE_CURRENT_BINARY_DIR}/ArdourTandemEcho ${CMAKE_CURRENT_LIST_DIR}/ArdourTandemEcho.lua
                   "ARDOUR TANDEM ECHO PASS" "Tandem Echo")
  set_tests_properties(Products_ArdourTandemEcho PROPERTIES TIMEOUT 400)
endif()

# The bundle through orvload's command line (renders by preset name).
if(TARGET Products_OrvloadRenderTest)
  add_dependencies(Products_OrvloadRenderTest TandemEcho orvload)
  target_link_libraries(Products_OrvloadRenderTest PRIVATE orvhost)
  target_compile_definitions(Products_OrvloadRenderTest PRIVATE
    ORV_TANDEMECHO_BUNDLE="${CMAKE_BINARY_DIR}/TandemEcho.vst3"
    ORVLOAD_PATH="$<TARGET_FILE:orvload>")
endif()

# The bundle installed from this tree into a scratch folder, then listed.
if(TARGET Products_TandemEchoInstallTest)
  add_dependencies(Products_TandemEchoInstallTest TandemEcho orvload)
  target_compile_definitions(Products_TandemEchoInstallTest PRIVATE
    ORV_CMAKE_COMMAND="${CMAKE_COMMAND}"
    ORV_BUILD_TREE="${CMAKE_BINARY_DIR}"
    ORVLOAD_PATH="$<TARGET_FILE:orvload>")
endif()
