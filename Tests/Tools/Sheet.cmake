# The sheet test reads the sheets it makes with libpng, the render fixtures
# and the DejaVu fonts.
find_package(PNG REQUIRED)
if(TARGET Tools_OrvtoolSheetTest)
  target_link_libraries(Tools_OrvtoolSheetTest PRIVATE PNG::PNG)
  target_compile_definitions(Tools_OrvtoolSheetTest PRIVATE
    ORV_RENDER_GOLDEN="${CMAKE_SOURCE_DIR}/Tools/orvtool/Render"
    ORV_DEJAVU_DIR="${ORV_DEJAVU_DIR}")
endif()
