# tesselo_test(<name> SOURCES ... LIBS ... [LABELS ...] [WRAP ...] [TIMEOUT s] [FUNCTIONS f...])
# With FUNCTIONS, each named test function runs in a process of its own (CTest test <name>.<f>),
# for tests that go through the once-per-process start-up.
# A Qt Test executable registered with CTest. Each test runs with HOME and the XDG folders in a
# fresh temporary folder (tests/support/run-isolated.sh), never the user's own.
set(TESSELO_TEST_WRAPPER ${CMAKE_SOURCE_DIR}/tests/support/run-isolated.sh)
function(tesselo_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;WRAP;ENV;FUNCTIONS" ${ARGN})
  qt_add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  if(T_FUNCTIONS)
    set(tests)
    foreach(f IN LISTS T_FUNCTIONS)
      add_test(NAME ${name}.${f} COMMAND ${TESSELO_TEST_WRAPPER} ${T_WRAP} $<TARGET_FILE:${name}> ${f})
      list(APPEND tests ${name}.${f})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${TESSELO_TEST_WRAPPER} ${T_WRAP} $<TARGET_FILE:${name}>)
    set(tests ${name})
  endif()
  set_tests_properties(${tests} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "TESSELO_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSELO_BUILD_DIR=${CMAKE_BINARY_DIR};${T_ENV}"
    SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z_]+::initTestCase")
endfunction()
