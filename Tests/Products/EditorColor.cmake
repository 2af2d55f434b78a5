# The colour editor on the product's instance made in-process with the test
# host's application and component handler classes.
if(TARGET Products_TandemEchoEditorColorTest)
  target_link_libraries(Products_TandemEchoEditorColorTest PRIVATE orvhost)
endif()
