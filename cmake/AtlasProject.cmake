# Helpers shared by every component.

# Extra compile options for the test programs' own sources. scripts/test builds them at -O0: test
# files are mostly expanded test macros, costly to optimise and cheap to run unoptimised.
set(ATLAS_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options for test programs")

# atlas_add_test(NAME name SOURCES files... [LIBS libs...])
# One GoogleTest program per component; its cases are found when ctest runs.
function(atlas_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_compile_options(${T_NAME} PRIVATE ${ATLAS_TEST_COMPILE_OPTIONS})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "ATLAS_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# atlas_add_subdirectories(): adds every immediate subfolder that holds a CMakeLists.txt,
# so that components can drop tools, harnesses and benchmarks in without editing a shared list.
function(atlas_add_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# atlas_add_fuzzer(NAME name SOURCES harness.cpp... [LIBS libs...] [CORPUS dir])
# With FUZZ=ON and clang: a libFuzzer binary. Always: a replay program run by ctest over the corpus,
# so every CI run feeds the seeds and every past crash back through the reader.
function(atlas_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_CORPUS)
    set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  endif()
  if(FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # fuzz/run finds each harness's seed folder here.
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz-corpora/${F_NAME} "${F_CORPUS}")
    add_executable(fuzz_${F_NAME} ${F_SOURCES})
    target_compile_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS})
  endif()
  add_executable(replay_${F_NAME} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(replay_${F_NAME} PRIVATE ${F_LIBS})
  add_test(NAME fuzz_replay_${F_NAME} COMMAND replay_${F_NAME} ${F_CORPUS})
endfunction()

# Shared libraries link with every symbol resolved. clang keeps its sanitizer and coverage
# runtimes in the executable, so a library of such a build leaves their symbols to the program.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (SANITIZE OR FUZZ))
  set(ATLAS_NO_UNDEFINED "")
else()
  set(ATLAS_NO_UNDEFINED "-Wl,--no-undefined")
endif()
