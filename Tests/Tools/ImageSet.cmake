# The orvtool image-set test reads its fixture folders from here.
if(TARGET Tools_OrvtoolImageSetTest)
  target_compile_definitions(Tools_OrvtoolImageSetTest PRIVATE
    ORV_IMAGESET_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/ImageSets")
endif()
if(TARGET Tools_OrvtoolImageSetTest)
  target_compile_definitions(Tools_OrvtoolImageSetTest PRIVATE ORV_DEJAVU_DIR="${ORV_DEJAVU_DIR}")
endif()
