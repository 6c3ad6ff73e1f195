# pdv_add_test(NAME name LABEL label SOURCES ... LIBS ...)
# One GoogleTest executable per folder of tests/; each case becomes a CTest
# test carrying the folder's label (unit, db, gui, net).
function(pdv_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} pdv_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_TIMEOUT 60)
endfunction()
