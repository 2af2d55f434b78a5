# The slot tests' instance template: the product's "plugin" template under
# the name "plugin-export-slots", with the own attributes that its
# visualisation collector reads as "{/^ export-slot-param}", so that export
# slots are on. Made from SharedData.xml at build time, so that it never
# drifts from the product's.
#
# Run as a script (cmake -DIN=... -DOUT=... -P) it writes the data-set
# source; included from Tests/CMakeLists.txt it adds the build step.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${IN} text)
  set(open "<template name=\"plugin\" type=\"core:object\">")
  string(FIND "${text}" "${open}" begin)
  if(begin LESS 0)
    message(FATAL_ERROR "${IN} has no template named plugin")
  endif()
  string(SUBSTRING "${text}" ${begin} -1 rest)
  string(FIND "${rest}" "</template>" end)
  if(end LESS 0)
    message(FATAL_ERROR "${IN}: the plugin template does not end")
  endif()
  string(SUBSTRING "${rest}" 0 ${end} body)
  string(LENGTH "${open}" openLength)
  string(SUBSTRING "${body}" ${openLength} -1 children)
  file(WRITE ${OUT}
    "<dataset>\n"
    "  <template name=\"plugin-export-slots\" type=\"core:object\"\n"
    "            export-slot-param=\"plugin.modMain.export-slot\">"
    "${children}"
    "</template>\n"
    "</dataset>\n")
  return()
endif()

if(TARGET Products_ProductVizSlotsTest)
  set(slotDir ${CMAKE_BINARY_DIR}/Generated/Tests)
  add_custom_command(
    OUTPUT ${slotDir}/VizSlotTemplate.dset
    COMMAND ${CMAKE_COMMAND} -E make_directory ${slotDir}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/Products/TandemEcho/Data/SharedData.xml
            -DOUT=${slotDir}/VizSlotTemplate.xml -P ${CMAKE_CURRENT_LIST_FILE}
    COMMAND orvtool dsc ${slotDir}/VizSlotTemplate.xml ${slotDir}/VizSlotTemplate.dset
    DEPENDS orvtool ${CMAKE_SOURCE_DIR}/Products/TandemEcho/Data/SharedData.xml ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Making the export-slot test template"
    VERBATIM)
  add_custom_target(viz_slot_template DEPENDS ${slotDir}/VizSlotTemplate.dset)
  add_dependencies(Products_ProductVizSlotsTest viz_slot_template)
  target_compile_definitions(Products_ProductVizSlotsTest PRIVATE
    ORV_VIZ_SLOT_TEMPLATE="${slotDir}/VizSlotTemplate.dset")
endif()
