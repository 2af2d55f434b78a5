# Tests of orvtool run the built program: its path is ORVTOOL_PATH.
file(GLOB ORV_TOOL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
foreach(src IN LISTS ORV_TOOL_TESTS)
  get_filename_component(name ${src} NAME_WE)
  if(TARGET Tools_${name})
    target_compile_definitions(Tools_${name} PRIVATE ORVTOOL_PATH="$<TARGET_FILE:orvtool>")
    add_dependencies(Tools_${name} orvtool)
  endif()
endforeach()
