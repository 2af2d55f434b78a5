# The art test reads the contact sheets the build draws.
if(TARGET Products_ProductArtTest AND TARGET tandemecho_sheets)
  add_dependencies(Products_ProductArtTest tandemecho_sheets)
  target_compile_definitions(Products_ProductArtTest PRIVATE ORV_SHEET_DIR="${ORV_SHEET_DIR}")
endif()
