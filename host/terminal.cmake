# The terminal display: half-block rendering, the borrowed terminal and its signals (included
# from host/CMakeLists.txt, after the host library).
add_library(host_terminal STATIC
  ${CMAKE_CURRENT_LIST_DIR}/terminal_renderer.cpp ${CMAKE_CURRENT_LIST_DIR}/terminal_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_signals.cpp)
target_include_directories(host_terminal PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(host_terminal PUBLIC platform)
vilkuset_warnings(host_terminal)
target_link_libraries(host PRIVATE host_terminal)
