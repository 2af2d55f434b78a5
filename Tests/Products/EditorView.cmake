# The editor view on the product's instance made in-process with the test
# host's application and component handler classes.
if(TARGET Products_ProductEditorViewTest)
  target_link_libraries(Products_ProductEditorViewTest PRIVATE orvhost)
endif()
if(TARGET Products_ProductEditorViewXTest)
  target_link_libraries(Products_ProductEditorViewXTest PRIVATE orvhost)
endif()
