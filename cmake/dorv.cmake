# Helpers shared by every folder.
find_package(GTest REQUIRED)
include(GoogleTest)

# add_dorv_test(name SOURCES a.cpp ... LIBS lib ... [PREFIX p])
# One GoogleTest program; each TEST becomes its own ctest entry, its name
# led by PREFIX when two programs run the same tests.
function(add_dorv_test name)
  cmake_parse_arguments(T "" "PREFIX" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set(prefix)
  if(T_PREFIX)
    set(prefix TEST_PREFIX ${T_PREFIX})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST ${prefix}
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES TIMEOUT 120 ${T_PROPERTIES})
endfunction()

# add_dorv_fuzz(name SOURCE f.cpp LIBS ... CORPUS dir RUNS n)
# With DORV_FUZZ on, a libFuzzer program; otherwise a plain program that
# replays the corpus and n seeded random inputs, registered with ctest.
function(add_dorv_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS;RUNS" "LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  if(DORV_FUZZ)
    add_executable(${name} ${F_SOURCE})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${F_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME ${name}.replay
             COMMAND ${name} --random ${F_RUNS} ${F_CORPUS})
    set_tests_properties(${name}.replay PROPERTIES TIMEOUT 300)
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
