# The orvtool image-set test reads its fixture folders from here.
if(TARGET Tools_OrvtoolImageSetTest)
  target_compile_definitions(Tools_OrvtoolImageSetTest PRIVATE
    ORV_IMAGESET_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/ImageSets"
    ORV_RENDER_GOLDEN="${CMAKE_SOURCE_DIR}/Tools/orvtool/Render")
endif()
if(TARGET Tools_OrvtoolImageSetTest)
  target_compile_definitions(Tools_OrvtoolImageSetTest PRIVATE ORV_DEJAVU_DIR="${ORV_DEJAVU_DIR}")
endif()
