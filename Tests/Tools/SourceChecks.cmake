# Checks over the library's sources with orvcheck (Tools/orvcheck): the
# include check on the real tree and on fixture trees that break it.
set(ORV_CHECK $<TARGET_FILE:orvcheck>)
set(ORV_FIXTURES ${CMAKE_CURRENT_LIST_DIR}/IncludeCheck)
# orv_add_check: the test SourceChecks_NAME runs COMMAND and wants its exit
# STATUS and every EXPECT regex ("|" separates items).
function(orv_add_check name status command expect)
  add_test(NAME SourceChecks_${name}
           COMMAND ${CMAKE_COMMAND} -DCOMMAND=${command} -DSTATUS=${status}
                   -DEXPECT=${expect} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Scripts/ExpectOutput.cmake)
endfunction()

orv_add_check(Includes 0
  "${ORV_CHECK}|includes|${CMAKE_SOURCE_DIR}|--known|${CMAKE_CURRENT_LIST_DIR}/KnownIncludeCycles.txt"
  "0 layer violations, 0 include cycles")
orv_add_check(IncludesCoreToAudio 1 "${ORV_CHECK}|includes|${ORV_FIXTURES}/CoreToAudio"
  "Sources/Core/CMiddle.h:4: includes .Audio/CHigh.h. of the layer Audio, above Core|1 layer violations, 0 include cycles")
orv_add_check(IncludesProduct 1 "${ORV_CHECK}|includes|${ORV_FIXTURES}/ProductInclude"
  "Sources/Core/CUser.cpp:3: includes .Example/Tables.h. of Products/|1 layer violations")
orv_add_check(IncludesCycle 1 "${ORV_CHECK}|includes|${ORV_FIXTURES}/Cycle"
  "include cycle between 2 components: Sources/Core/CFirst, Sources/Core/CSecond|Sources/Core/CFirst.cpp:3: includes Sources/Core/CSecond|Sources/Core/CSecond.cpp:3: includes Sources/Core/CFirst|0 layer violations, 1 include cycles")
# A known cycle is listed and tolerated; the fixture's cycle is known here.
orv_add_check(IncludesKnownCycle 0
  "${ORV_CHECK}|includes|${ORV_FIXTURES}/Cycle|--known|${ORV_FIXTURES}/CycleKnown.txt"
  "known include cycle between 2 components|0 include cycles, 1 known include cycles")
