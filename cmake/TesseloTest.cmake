# tesselo_test(<name> SOURCES ... LIBS ... [LABELS ...] [WRAP ...] [TIMEOUT s] [FUNCTIONS f...])
# tesselo_test_variant(<name> <suffix> [LABELS ...] [WRAP ...] [ENV ...] [TIMEOUT s]): the test
# <name> once more as <name>.<suffix>, in another environment.
# With FUNCTIONS, each named test function runs in a process of its own (CTest test <name>.<f>),
# for tests that go through the once-per-process start-up.
# A Qt Test executable registered with CTest. Each test runs with HOME and the XDG folders in a
# fresh temporary folder (tests/support/run-isolated.sh), never the user's own. A test labelled
# "gui" without a WRAP of its own gets an X server of its own. A test whose environment is
# missing exits with 77 and is reported as skipped, never as passed (see run-isolated.sh).
set(TESSELO_TEST_WRAPPER ${CMAKE_SOURCE_DIR}/tests/support/run-isolated.sh)

# Tests are built without optimisation or debug information and share one precompiled header:
# most of their build time is spent reading the same Qt and QCoro headers again.
set(TESSELO_TEST_CXXFLAGS -O0 -g0)
add_library(tesselo_test_pch STATIC ${CMAKE_SOURCE_DIR}/tests/support/pch/pch.cpp)
# Only Qt Core's definitions: a test whose target lacks a definition the header was built with
# could not use it. The other modules lend their include folders alone.
target_link_libraries(tesselo_test_pch PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
foreach(dep Qt6::Network Qt6::Sql Qt6::Qml QCoro6::Network)
  target_include_directories(tesselo_test_pch SYSTEM PRIVATE $<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
target_compile_options(tesselo_test_pch PRIVATE ${TESSELO_TEST_CXXFLAGS})
target_precompile_headers(tesselo_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/pch/test_pch.h)
function(tesselo_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;WRAP;ENV;FUNCTIONS" ${ARGN})
  qt_add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_options(${name} PRIVATE ${TESSELO_TEST_CXXFLAGS})
  # Tests carry no debug information (the libraries' stays in their .dwo files): small, quick links.
  target_link_options(${name} PRIVATE -Wl,--strip-debug)
  target_precompile_headers(${name} REUSE_FROM tesselo_test_pch)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  if("gui" IN_LIST T_LABELS AND NOT T_WRAP)
    set(T_WRAP ${CMAKE_SOURCE_DIR}/tests/platform/with-own-x.sh)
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
    SKIP_RETURN_CODE 77)
endfunction()

function(tesselo_test_variant name suffix)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;WRAP;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  add_test(NAME ${name}.${suffix} COMMAND ${TESSELO_TEST_WRAPPER} ${T_WRAP} $<TARGET_FILE:${name}>)
  set_tests_properties(${name}.${suffix} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "TESSELO_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSELO_BUILD_DIR=${CMAKE_BINARY_DIR};${T_ENV}"
    SKIP_RETURN_CODE 77)
endfunction()
