# The interface parameters on the product's instance made in-process with the
# test host's application and component handler classes.
if(TARGET Products_TandemEchoEditorParamTest)
  target_link_libraries(Products_TandemEchoEditorParamTest PRIVATE orvhost)
endif()
if(TARGET Products_TandemEchoEditorButtonTest)
  target_link_libraries(Products_TandemEchoEditorButtonTest PRIVATE orvhost)
endif()
if(TARGET Products_TandemEchoEditorKnobTest)
  target_link_libraries(Products_TandemEchoEditorKnobTest PRIVATE orvhost)
endif()
