# A call that drops a CError* result must not compile: the test compiles
# CompileFail/IgnoredErrorResult.cpp against the library's headers with the
# flags of our own code (ORV_WARNINGS, ORV_COMMON_FLAGS).
set(ORV_COMPILE_FAIL_CONFIG ${CMAKE_CURRENT_BINARY_DIR}/CompileFailFlags.cmake)
set(ORV_COMPILE_FAIL_FLAGS -std=c++20 ${ORV_WARNINGS} ${ORV_COMMON_FLAGS}
    -I${CMAKE_SOURCE_DIR}/Sources -isystem ${ORV_VST3_SDK_DIR})
file(WRITE ${ORV_COMPILE_FAIL_CONFIG}
  "set(ORV_CXX \"${CMAKE_CXX_COMPILER}\")\nset(ORV_FLAGS \"${ORV_COMPILE_FAIL_FLAGS}\")\n")
add_test(NAME Core_IgnoredErrorResult
  COMMAND ${CMAKE_COMMAND} -DCONFIG=${ORV_COMPILE_FAIL_CONFIG}
          -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/CompileFail/IgnoredErrorResult.cpp -DLAST_CASE=6
          -P ${CMAKE_CURRENT_LIST_DIR}/CompileFail/RunCompileFail.cmake)
set_tests_properties(Core_IgnoredErrorResult PROPERTIES TIMEOUT 300)
