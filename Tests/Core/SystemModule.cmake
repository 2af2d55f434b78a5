# The system services' test loads a small module from a VST3 bundle layout
# (T.vst3/Contents/x86_64-linux/T.so) and from a plain folder.
if(TARGET Core_CSystemTest)
  add_library(orv_test_system_module MODULE ${CMAKE_CURRENT_LIST_DIR}/SystemModule.cpp)
  target_compile_options(orv_test_system_module PRIVATE ${ORV_WARNINGS})
  target_include_directories(orv_test_system_module PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(orv_test_system_module PRIVATE orv)
  # The library's symbols stay inside the module, as in the plug-in.
  target_link_options(orv_test_system_module PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(orv_test_system_module PROPERTIES
    PREFIX "" OUTPUT_NAME T
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/SystemModule)
  set(ORV_TEST_BUNDLE_FOLDER ${CMAKE_CURRENT_BINARY_DIR}/T.vst3/Contents/x86_64-linux)
  add_custom_command(TARGET orv_test_system_module POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORV_TEST_BUNDLE_FOLDER}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:orv_test_system_module> ${ORV_TEST_BUNDLE_FOLDER}/T.so
    VERBATIM)
  add_dependencies(Core_CSystemTest orv_test_system_module)
  target_compile_definitions(Core_CSystemTest PRIVATE
    ORV_TEST_MODULE_ROOT="${CMAKE_CURRENT_BINARY_DIR}"
    ORV_TEST_BUNDLE_MODULE="${ORV_TEST_BUNDLE_FOLDER}/T.so"
    ORV_TEST_PLAIN_MODULE="$<TARGET_FILE:orv_test_system_module>")
endif()
