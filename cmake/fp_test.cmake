# fp_add_test_folder(name): one GoogleTest executable of every .cpp in the calling folder,
# linked against the whole system library; each test runs in its own process, named by CTest as
# GoogleTest names it (parameterised tests by their name generators, without the raw value).
function(fp_add_test_folder name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE fp_system GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    FP_SHARED_DATA_DIR="${FP_SHARED_DATA_DIR}"
    FP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    FP_FLOORPLANNER_BIN="$<TARGET_FILE:floorplanner>")
  add_dependencies(${name} floorplanner)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()
