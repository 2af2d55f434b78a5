# The orvart test runs the built generator (ORVART_PATH) and packs its sets
# with orvtool.
if(TARGET Tools_OrvartTest)
  target_compile_definitions(Tools_OrvartTest PRIVATE ORVART_PATH="$<TARGET_FILE:orvart>")
  add_dependencies(Tools_OrvartTest orvart)
endif()
