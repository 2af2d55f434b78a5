# The factory presets' impulse responses against their golden hashes,
# through the built bundle.
foreach(test Products_TandemEchoImpulseResponseTest Products_TandemEchoImpulseResponseFrameTest)
  if(TARGET ${test})
    add_dependencies(${test} TandemEcho)
    target_link_libraries(${test} PRIVATE orvhost)
    target_compile_definitions(${test} PRIVATE
      ORV_TANDEMECHO_BUNDLE="${CMAKE_BINARY_DIR}/TandemEcho.vst3"
      ORV_IMPULSE_GOLDEN="${CMAKE_SOURCE_DIR}/Tests/Products/Golden/ImpulseResponses.txt")
  endif()
endforeach()
