# Helpers shared by every folder's CMakeLists.

if(TALVEX_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Where `cmake --install` puts the programs: all in one folder, so that programs started by name
# find each other beside the running program, as they do in the build's bin folder.
set(TALVEX_INSTALL_PROGRAM_DIR lib/talvex)

# talvex_program(NAME [NO_INSTALL] SOURCES...): one executable of the suite, named as the
# program, installed with the suite unless NO_INSTALL (programs that only tests use).
function(talvex_program name)
  cmake_parse_arguments(P "NO_INSTALL" "" "" ${ARGN})
  add_executable(${name} ${P_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE talvex_common platform_run)
  if(NOT P_NO_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION ${TALVEX_INSTALL_PROGRAM_DIR})
  endif()
endfunction()

# talvex_test(NAME SOURCES... LIBS libs...): one GoogleTest binary registered with CTest.
# Tests run with the build's bin directory known, so screen tests can start the programs.
function(talvex_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TALVEX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    TALVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
