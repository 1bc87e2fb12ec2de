# Every *_test.cpp in the calling folder becomes a test program of its own, on the virtual-time
# harness: call vilkuset_test_folder() from the folder's CMakeLists.txt.
function(vilkuset_test_folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE test_harness)
    vilkuset_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endforeach()
endfunction()
