# The preset manager end to end on the product's instance made in-process,
# with the test host's application and component handler classes.
if(TARGET Products_TandemEchoPresetManagerTest)
  target_link_libraries(Products_TandemEchoPresetManagerTest PRIVATE orvhost)
endif()
