# orvshow runs as a program: its path, the committed pictures of the editor
# and a folder in the build tree that keeps what it wrote.
if(TARGET Products_OrvshowTest)
  add_dependencies(Products_OrvshowTest orvshow)
  target_compile_definitions(Products_OrvshowTest PRIVATE
    ORVSHOW_PATH="$<TARGET_FILE:orvshow>"
    ORV_EDITOR_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/Editor"
    ORV_EDITOR_PICTURES="${CMAKE_BINARY_DIR}/EditorPictures")
endif()
