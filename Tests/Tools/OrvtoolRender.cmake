# The render goldens: fragments, their pictures and their art beside the
# render's sources.
find_package(PNG REQUIRED)
if(TARGET Tools_OrvtoolRenderTest)
  target_link_libraries(Tools_OrvtoolRenderTest PRIVATE PNG::PNG)
  target_compile_definitions(Tools_OrvtoolRenderTest PRIVATE
    ORV_RENDER_GOLDEN="${CMAKE_SOURCE_DIR}/Tools/orvtool/Render"
    ORV_DEJAVU_DIR="${ORV_DEJAVU_DIR}")
endif()
