# qp_add_gtest(NAME SOURCES... [LIBS lib...]): one GoogleTest executable.
# On Linux each test case is its own CTest test; under Wine the executable is
# one CTest test (discovering cases would start Wine once per case).
function(qp_add_gtest name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qp_gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8")
  endif()
endfunction()
