# Tests that load the built bundle TandemEcho.vst3 in-process through the
# test host's classes.
foreach(test Products_TandemEchoBundleTest Products_TandemEchoProcessTest Products_TandemEchoAdapterTest
             Products_TandemEchoHostTest Products_TandemEchoEditorGestureTest Products_TandemEchoEditorBundleTest
             Products_TandemEchoRunawayTest Products_TandemEchoStateLoadTest
             Products_TandemEchoDelayTest)
  if(TARGET ${test})
    add_dependencies(${test} TandemEcho)
    target_link_libraries(${test} PRIVATE orvhost)
    target_compile_definitions(${test} PRIVATE
      ORV_TANDEMECHO_BUNDLE="${CMAKE_BINARY_DIR}/TandemEcho.vst3"
      ORV_TANDEMECHO_MODULE="$<TARGET_FILE:TandemEcho>")
  endif()
endforeach()
