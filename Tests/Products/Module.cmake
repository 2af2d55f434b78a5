# The module test loads the built bundle's TandemEcho.so.
if(TARGET Products_TandemEchoModuleTest)
  add_dependencies(Products_TandemEchoModuleTest TandemEcho)
  target_compile_definitions(Products_TandemEchoModuleTest PRIVATE
    ORV_TANDEMECHO_MODULE="$<TARGET_FILE:TandemEcho>")
endif()
