# The editor view on the product's instance made in-process with the test
# host's application and component handler classes.
if(TARGET Products_ProductEditorViewTest)
  target_link_libraries(Products_ProductEditorViewTest PRIVATE orvhost)
endif()
if(TARGET Products_ProductEditorViewXTest)
  target_link_libraries(Products_ProductEditorViewXTest PRIVATE orvhost)
endif()
# "orvload edit": its host classes in-process, the command on the bundle.
if(TARGET Products_OrvloadEditTest)
  add_dependencies(Products_OrvloadEditTest TandemEcho orvload)
  target_link_libraries(Products_OrvloadEditTest PRIVATE orvhost)
  target_compile_definitions(Products_OrvloadEditTest PRIVATE
    ORV_TANDEMECHO_BUNDLE="${CMAKE_BINARY_DIR}/TandemEcho.vst3"
    ORVLOAD_PATH="$<TARGET_FILE:orvload>")
endif()
# The read-outs and the error window in the product's editor, in-process.
if(TARGET Products_TandemEchoEditorReadOutTest)
  target_link_libraries(Products_TandemEchoEditorReadOutTest PRIVATE orvhost)
endif()
