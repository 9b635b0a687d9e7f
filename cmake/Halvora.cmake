# Shared helpers: every source folder is one library target made of the .cpp files in it.

find_package(OpenMP)
if(NOT OpenMP_CXX_FOUND)
  # Kernels stay correct single-threaded; the pragmas are just ignored.
  add_compile_options(-Wno-unknown-pragmas)
endif()

# halvora_add_library(<target> [SUBDIRS <folders...>] [LIBS <libs...>] [PRIVATE_LIBS <libs...>])
# SUBDIRS are folders of the same library (files grouped by role, not separate targets).
function(halvora_add_library name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;LIBS;PRIVATE_LIBS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub IN LISTS ARG_SUBDIRS)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
      message(FATAL_ERROR "${name}: no folder ${sub}")
    endif()
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(OpenMP_CXX_FOUND)
    target_link_libraries(${name} PUBLIC OpenMP::OpenMP_CXX)
  endif()
endfunction()

# Every test has a time limit, so a hung test fails instead of stalling the run. The limits are
# far above any test's normal time; sanitized builds run several times slower.
if(HALVORA_SANITIZE)
  set(HALVORA_TEST_TIMEOUT 1200)
else()
  set(HALVORA_TEST_TIMEOUT 300)
endif()

# halvora_add_test(<target> LIBS <libs...>): one GoogleTest executable per folder.
function(halvora_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} halvora_test_support halvora_test_main halvora_worker_waiting GTest::gtest
                                        GTest::gmock)
  # Pictures are decoded in the reader process.
  add_dependencies(${name} halvora-reader)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${HALVORA_TEST_TIMEOUT})
endfunction()

# halvora_add_script_test(<name> COMMAND <command...>): a test run by a script, limited as above.
function(halvora_add_script_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${HALVORA_TEST_TIMEOUT})
endfunction()
