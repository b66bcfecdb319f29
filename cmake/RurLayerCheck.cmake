# The layer check of the build: a CTest test that fails when a file includes a header of a
# library its target does not link, or when sqlite3.h is included above the data layer.
# Included at the end of the top-level CMakeLists.txt, when every target and link is known.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# One line per library or executable: name, type, source folder, sources, linked libraries
# (fields separated by tabs, list items by ';').
rur_collect_targets(${CMAKE_SOURCE_DIR} rur_all_targets)
set(rur_layer_lines "")
foreach(target ${rur_all_targets})
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
    continue()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(sources "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(sources ${target} SOURCES)
  endif()
  set(links "")
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(value)
      list(APPEND links ${value})
    endif()
  endforeach()
  string(APPEND rur_layer_lines "${target}\t${type}\t${source_dir}\t${sources}\t${links}\n")
endforeach()
set(rur_layer_targets_file ${CMAKE_BINARY_DIR}/layer_targets.txt)
file(CONFIGURE OUTPUT ${rur_layer_targets_file} CONTENT "${rur_layer_lines}")

set(rur_layer_check ${CMAKE_SOURCE_DIR}/cmake/layer_check.py)
add_test(NAME build_layer_check
         COMMAND ${Python3_EXECUTABLE} ${rur_layer_check} --targets ${rur_layer_targets_file}
                 --source-dir ${CMAKE_SOURCE_DIR}
                 --pending ${CMAKE_SOURCE_DIR}/cmake/layer_check_pending.txt)

# The check itself, on a small tree with one fault of each kind.
set(rur_layer_fixture ${CMAKE_SOURCE_DIR}/cmake/tests/layer_fixture)
add_test(NAME build_layer_check_finds_faults
         COMMAND ${Python3_EXECUTABLE} ${rur_layer_check} --targets ${rur_layer_fixture}/targets.txt
                 --source-dir ${rur_layer_fixture} --pending ${rur_layer_fixture}/pending.txt
                 --expect ${rur_layer_fixture}/expected.txt)
