# The scroll-container test's list, compiled from its source at build time
# with the product's definitions, so that it never drifts from them.
if(TARGET Products_ProductScrollerDataTest)
  set(listDir ${CMAKE_BINARY_DIR}/Generated/Tests)
  add_custom_command(
    OUTPUT ${listDir}/ScrollerList.dset
    COMMAND ${CMAKE_COMMAND} -E make_directory ${listDir}
    COMMAND orvtool dsc ${CMAKE_CURRENT_LIST_DIR}/ScrollerList.xml ${listDir}/ScrollerList.dset
    DEPENDS orvtool ${CMAKE_CURRENT_LIST_DIR}/ScrollerList.xml
            ${CMAKE_SOURCE_DIR}/Products/TandemEcho/Data/UserInterface/Scrollers.xml
    COMMENT "Compiling the scroll-container test list"
    VERBATIM)
  add_custom_target(scroller_list_dset DEPENDS ${listDir}/ScrollerList.dset)
  add_dependencies(Products_ProductScrollerDataTest scroller_list_dset)
  target_compile_definitions(Products_ProductScrollerDataTest PRIVATE
    ORV_SCROLLER_LIST="${listDir}/ScrollerList.dset")
endif()
