# Helpers shared by every folder's CMakeLists.txt.
include(GoogleTest)

# The time one test may take under CTest before it counts as hung, in seconds: a hang fails the
# test within minutes instead of holding the whole run. Beside a full `ctest -j8` on a machine
# loaded three times over its cores most tests take seconds and the slowest here 124 s (the mail
# store and archive tests, which have fifteen minutes of their own); the limit leaves room for a
# loaded two-core machine. `./dev test` gives the same limit to any test without one.
set(RUR_TEST_TIMEOUT 300)
# A test under a virtual X server runs a whole program of tests.
set(RUR_XVFB_TEST_TIMEOUT 900)

# rur_add_program(name sources... LIBS libs...): an executable placed in the program directory.
function(rur_add_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RUR_PROGRAM_DIR})
endfunction()

# rur_add_tests(LIBS libs... [TESTS files...] [TIMEOUT seconds]): one GoogleTest executable per
# tests/*_test.cpp file of the calling folder, or per file of TESTS where a folder's tests link
# different libraries; each of its tests has the time limit RUR_TEST_TIMEOUT unless TIMEOUT is given.
# Files named *_bench.cpp are Google Benchmark programs and are built but not run by CTest; they
# are taken from the folder only when TESTS is not given.
function(rur_add_tests)
  cmake_parse_arguments(T "" "TIMEOUT" "LIBS;TESTS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${RUR_TEST_TIMEOUT})
  endif()
  if(T_TESTS)
    set(test_sources ${T_TESTS})
  else()
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(src ${test_sources})
    get_filename_component(stem ${src} NAME_WE)
    set(target ${prefix}_${stem})
    add_executable(${target} ${src} ${CMAKE_SOURCE_DIR}/tests/support/test_environment.cpp)
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    target_compile_definitions(${target} PRIVATE RUR_PROGRAM_DIR_BUILT="${RUR_PROGRAM_DIR}/"
      RUR_SOURCE_DIR="${CMAKE_SOURCE_DIR}/" RUR_TEST_BIN_DIR="${RUR_TEST_BIN_DIR}/")
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RUR_TEST_BIN_DIR})
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
  endforeach()
  if(benchmark_FOUND AND NOT T_TESTS)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_bench.cpp)
    foreach(src ${bench_sources})
      get_filename_component(stem ${src} NAME_WE)
      add_executable(${prefix}_${stem} ${src})
      target_link_libraries(${prefix}_${stem} PRIVATE ${T_LIBS} benchmark::benchmark Threads::Threads)
      set_target_properties(${prefix}_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RUR_TEST_BIN_DIR})
    endforeach()
  endif()
endfunction()

# All targets defined in the source tree, folder by folder.
function(rur_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    rur_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The test programs in test-bin link without the debug sections of the libraries they take in:
# each carries all of the program's libraries, and with their debug information the folder
# grows to many gigabytes on a disk the machine shares. The objects and libraries keep theirs,
# the programs in the program directory too, and a Debug build (the sanitizer build) strips nothing.
function(rur_strip_test_binaries)
  rur_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(output_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(output_dir STREQUAL RUR_TEST_BIN_DIR)
      set_property(TARGET ${target} APPEND PROPERTY LINK_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:LINKER:--strip-debug>")
    endif()
  endforeach()
endfunction()
