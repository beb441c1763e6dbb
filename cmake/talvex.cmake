# Helpers shared by every folder's CMakeLists.

if(TALVEX_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# talvex_program(NAME SOURCES...): one executable of the suite, named as the program.
function(talvex_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE talvex_common platform_run)
endfunction()

# talvex_test(NAME SOURCES... LIBS libs...): one GoogleTest binary registered with CTest.
# Tests run with the build's bin directory known, so screen tests can start the programs.
function(talvex_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TALVEX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    TALVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
