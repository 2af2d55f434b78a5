# orvshow runs as a program: its path, the committed pictures of the editor
# and a folder in the build tree that keeps what it wrote.
if(TARGET Products_OrvshowTest)
  add_dependencies(Products_OrvshowTest orvshow)
  target_compile_definitions(Products_OrvshowTest PRIVATE
    ORVSHOW_PATH="$<TARGET_FILE:orvshow>"
    ORV_EDITOR_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/Editor"
    ORV_EDITOR_PICTURES="${CMAKE_BINARY_DIR}/EditorPictures")
endif()
# "orvload snapshot" of the built bundle against orvshow.
if(TARGET Products_OrvloadSnapshotTest)
  add_dependencies(Products_OrvloadSnapshotTest TandemEcho orvload orvshow)
  target_compile_definitions(Products_OrvloadSnapshotTest PRIVATE
    ORV_TANDEMECHO_BUNDLE="${CMAKE_BINARY_DIR}/TandemEcho.vst3"
    ORVLOAD_PATH="$<TARGET_FILE:orvload>"
    ORVSHOW_PATH="$<TARGET_FILE:orvshow>"
    ORV_EDITOR_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/Editor"
    ORV_EDITOR_PICTURES="${CMAKE_BINARY_DIR}/EditorPictures")
endif()
