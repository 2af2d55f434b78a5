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

# The library holds no product name: none in the code of Sources/ (comments
# aside), none in the symbols of orv_core.
orv_add_check(NoProductNames 0 "${ORV_CHECK}|names|${CMAKE_SOURCE_DIR}/Sources|Tandem|Orvalis"
  "0 lines with a name")
orv_add_check(NamesFixture 1 "${ORV_CHECK}|names|${ORV_FIXTURES}/Names/Sources|Example"
  "Sources/Core/CNamed.h:6: .Example. outside a comment|Sources/Core/CNamed.h:7: .Example.|Sources/Core/CNamed.h:8: .Example.|3 lines with a name")
add_test(NAME SourceChecks_CoreSymbols
         COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:orv_core>
                 "-DNAMES=tandem|orvalis" -P ${CMAKE_CURRENT_LIST_DIR}/Scripts/CheckSymbols.cmake)
