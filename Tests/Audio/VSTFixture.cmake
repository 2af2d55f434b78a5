# A small plug-in bundle on our SDK equivalents (Tests/Audio/VST/Fixture):
# GainFixture.vst3/Contents/x86_64-linux/GainFixture.so, exporting the three
# entry points only. The test host checks and renders it.
set(ORV_FIXTURE_DIR ${CMAKE_CURRENT_LIST_DIR}/VST/Fixture)
set(ORV_FIXTURE_FOLDER ${CMAKE_CURRENT_BINARY_DIR}/GainFixture.vst3/Contents/x86_64-linux)
add_library(orv_gain_fixture MODULE ${ORV_FIXTURE_DIR}/CGainFixture.cpp ${ORV_FIXTURE_DIR}/FixtureModule.cpp)
target_compile_options(orv_gain_fixture PRIVATE ${ORV_WARNINGS})
target_link_libraries(orv_gain_fixture PRIVATE orv)
target_link_options(orv_gain_fixture PRIVATE -Wl,--version-script=${ORV_FIXTURE_DIR}/GainFixture.map
                    -Wl,--exclude-libs,ALL -Wl,--no-undefined)
set_target_properties(orv_gain_fixture PROPERTIES
  PREFIX "" OUTPUT_NAME GainFixture
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${ORV_FIXTURE_FOLDER}
  LINK_DEPENDS ${ORV_FIXTURE_DIR}/GainFixture.map)

# The same plug-in with faults a validator must find (a lost write reported
# as saved, a partly read state applied, a host reference never given back).
set(ORV_FAULTY_FOLDER ${CMAKE_CURRENT_BINARY_DIR}/GainFixtureFaulty.vst3/Contents/x86_64-linux)
add_library(orv_gain_fixture_faulty MODULE ${ORV_FIXTURE_DIR}/CGainFixture.cpp ${ORV_FIXTURE_DIR}/FixtureModule.cpp)
target_compile_options(orv_gain_fixture_faulty PRIVATE ${ORV_WARNINGS})
target_compile_definitions(orv_gain_fixture_faulty PRIVATE ORV_FIXTURE_FAULTY=1)
target_link_libraries(orv_gain_fixture_faulty PRIVATE orv)
target_link_options(orv_gain_fixture_faulty PRIVATE -Wl,--version-script=${ORV_FIXTURE_DIR}/GainFixture.map
                    -Wl,--exclude-libs,ALL)
set_target_properties(orv_gain_fixture_faulty PROPERTIES
  PREFIX "" OUTPUT_NAME GainFixtureFaulty
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${ORV_FAULTY_FOLDER})

# The host's checks of the fixture, as a plug-in's own CTest entry would run them.
add_test(NAME Audio_VST_OrvloadCheckFixture
         COMMAND $<TARGET_FILE:orvload> check ${CMAKE_CURRENT_BINARY_DIR}/GainFixture.vst3)
set_tests_properties(Audio_VST_OrvloadCheckFixture PROPERTIES
  PASS_REGULAR_EXPRESSION "orvload: all [0-9]+ checks passed" FAIL_REGULAR_EXPRESSION "FAIL")

# Tests that load the fixture in-process through the host classes.
foreach(test Audio_VST_FixtureBundleTest Audio_VST_CStreamVSTTest Tools_OrvloadEchoScanTest)
  if(TARGET ${test})
    add_dependencies(${test} orv_gain_fixture orv_gain_fixture_faulty orvload)
    target_link_libraries(${test} PRIVATE orvhost)
    target_compile_definitions(${test} PRIVATE
      ORV_FIXTURE_BUNDLE="${CMAKE_CURRENT_BINARY_DIR}/GainFixture.vst3"
      ORV_FIXTURE_MODULE="${ORV_FIXTURE_FOLDER}/GainFixture.so"
      ORV_FAULTY_BUNDLE="${CMAKE_CURRENT_BINARY_DIR}/GainFixtureFaulty.vst3"
      ORVLOAD_PATH="$<TARGET_FILE:orvload>")
  endif()
endforeach()

# Ardour headless with the fixture, when ardour7-lua is installed. Only in
# builds without a sanitizer: Ardour cannot load an instrumented module, and
# it hangs with the ASan runtime preloaded.
find_program(ORV_ARDOUR_LUA ardour7-lua)
if(ORV_ARDOUR_LUA AND ORV_SANITIZE STREQUAL "" AND EXISTS /usr/lib/ardour7/ardour-vst3-scanner)
  add_test(NAME Audio_VST_ArdourFixture
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/VST/ardour-run.sh ${CMAKE_CURRENT_BINARY_DIR}/GainFixture.vst3
                   ${CMAKE_CURRENT_BINARY_DIR}/ArdourFixture ${CMAKE_CURRENT_LIST_DIR}/VST/ArdourFixture.lua
                   "ARDOUR FIXTURE PASS" "Gain Fixture")
  set_tests_properties(Audio_VST_ArdourFixture PROPERTIES TIMEOUT 400)
endif()
