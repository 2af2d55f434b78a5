# The resource reader's test registers a table generated from test items.
if(TARGET Core_CResourceReaderTest)
  set(ORV_TEST_RESOURCE_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/Resources/TestResources.manifest)
  set(ORV_TEST_RESOURCE_TABLE ${CMAKE_CURRENT_BINARY_DIR}/Generated/TestResourceTable.cpp)
  add_custom_command(
    OUTPUT ${ORV_TEST_RESOURCE_TABLE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/Generated
    COMMAND orvtool embed ${ORV_TEST_RESOURCE_MANIFEST} ${ORV_TEST_RESOURCE_TABLE}
            --symbol TestResourceTable --depfile ${ORV_TEST_RESOURCE_TABLE}.d
    DEPENDS orvtool ${ORV_TEST_RESOURCE_MANIFEST}
    DEPFILE ${ORV_TEST_RESOURCE_TABLE}.d
    COMMENT "Embedding the test resources"
    VERBATIM)
  target_sources(Core_CResourceReaderTest PRIVATE ${ORV_TEST_RESOURCE_TABLE})
  target_compile_definitions(Core_CResourceReaderTest PRIVATE
    ORV_TEST_RESOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/Resources")
endif()
