# The selectors, state switches and group controller on the product's
# instance made in-process with the test host's classes.
if(TARGET Products_TandemEchoEditorSelectorTest)
  target_link_libraries(Products_TandemEchoEditorSelectorTest PRIVATE orvhost)
endif()
