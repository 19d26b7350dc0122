# Helpers shared by every folder.

# pelmar_library(<target> [DEPS <targets...>] [EXCLUDE <file names...>])
# One static library from the .cpp/.h files of the calling folder (not its subfolders).
function(pelmar_library target)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE;EXTRA" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(x IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  add_library(${target} STATIC ${srcs} ${A_EXTRA})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS})
endfunction()

# pelmar_outside(<Name> [DEPS ...]): a stand-in for an outside library, built as lib<Name>.so
# next to the programs and loaded by name at run time.
function(pelmar_outside name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES PREFIX "lib" OUTPUT_NAME ${name})
  set_property(GLOBAL APPEND PROPERTY PELMAR_OUTSIDE_LIBS ${name})
endfunction()

# pelmar_test(<name> [GUI] [DEPS ...] [OUTSIDE <libs...>] [TIMEOUT s])
# One test executable test_<name> from the .cpp files of the calling folder, run by ctest.
# Every test executable gets a fresh embedded database through tests/support.
function(pelmar_test name)
  cmake_parse_arguments(A "GUI" "TIMEOUT" "DEPS;OUTSIDE;EXTRA" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${srcs} ${A_EXTRA})
  if(A_GUI)
    target_link_libraries(test_${name} PRIVATE test_main_gui)
  else()
    target_link_libraries(test_${name} PRIVATE test_main_core)
  endif()
  target_link_libraries(test_${name} PRIVATE testsupport ${A_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
      TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(A_OUTSIDE)
    add_dependencies(test_${name} ${A_OUTSIDE})
  endif()
  add_dependencies(test_${name} schema_template)
  add_test(NAME ${name} COMMAND test_${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 900)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# pelmar_bench(<name> SOURCES <files> [DEPS ...]): a Google Benchmark program bench_<name>.
function(pelmar_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE testsupport ${A_DEPS} benchmark::benchmark)
endfunction()

# pelmar_fuzz(<name> ENTRY <file> [DEPS ...] [OUTSIDE ...]): a reader's libFuzzer entry. Its inputs live in
# fuzz/corpus and fuzz/crashes beside the entry. With -DPELMAR_FUZZ=ON (clang) it is the fuzzer fuzz_<name>;
# in the normal build it is replay_<name>, run by ctest over both folders, so an input found once stays a test.
function(pelmar_fuzz name)
  cmake_parse_arguments(A "" "ENTRY" "DEPS;OUTSIDE" ${ARGN})
  get_filename_component(pasta ${CMAKE_CURRENT_SOURCE_DIR}/${A_ENTRY} DIRECTORY)
  if(PELMAR_FUZZ)
    set(alvo fuzz_${name})
    add_executable(${alvo} ${A_ENTRY})
    target_link_options(${alvo} PRIVATE -fsanitize=fuzzer)
  else()
    set(alvo replay_${name})
    add_executable(${alvo} ${A_ENTRY} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
    add_test(NAME fuzz_replay_${name} COMMAND ${alvo} ${pasta}/corpus ${pasta}/crashes)
    set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  target_include_directories(${alvo} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${alvo} PRIVATE ${A_DEPS})
  if(A_OUTSIDE)
    add_dependencies(${alvo} ${A_OUTSIDE})
  endif()
endfunction()
