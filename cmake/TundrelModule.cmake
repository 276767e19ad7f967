# One static library per folder; its tests are every *.cpp of the folder's
# tests/ subfolder, linked into one GoogleTest binary named after the library.
# A library whose code is split by concern lists its subfolders in DIRS: their
# sources and tests join the folder's own.
#
#   tundrel_module(NAME foundation [DIRS <subfolders>] DEPS <libraries> [TEST_DEPS <libraries>])
function(tundrel_module)
  cmake_parse_arguments(M "" "NAME" "DIRS;DEPS;TEST_DEPS" ${ARGN})
  set(source_globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(test_globs ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  foreach(dir ${M_DIRS})
    list(APPEND source_globs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND test_globs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/tests/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${source_globs})
  if(sources)
    add_library(${M_NAME} STATIC ${sources})
    target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  else()
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${test_globs})
  if(BUILD_TESTING AND tests)
    add_executable(${M_NAME}_tests ${tests})
    target_link_libraries(${M_NAME}_tests PRIVATE ${M_NAME} ${M_TEST_DEPS} GTest::gmock GTest::gtest_main)
    # The test cases (mostly GoogleTest's macros) keep line tables only, all a
    # failure's backtrace needs: a quarter less compile time, smaller links.
    target_compile_options(${M_NAME}_tests PRIVATE -g1)
    # Under the sanitizers the test cases themselves are not optimised: the
    # undefined-behaviour checks double the optimiser's time on GoogleTest's
    # macros, while the engine code they call stays optimised and checked.
    if(TUNDREL_SANITIZE)
      target_compile_options(${M_NAME}_tests PRIVATE -O0)
    endif()
    target_compile_definitions(${M_NAME}_tests PRIVATE
      TUNDREL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${M_NAME}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${M_NAME})
  endif()
endfunction()
