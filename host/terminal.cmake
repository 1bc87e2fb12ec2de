# The terminal display: half blocks or real pixels (sixel, kitty), the borrowed terminal, its
# signals and its held standard error (included from host/CMakeLists.txt, after the host library).
find_package(ZLIB REQUIRED)
add_library(host_terminal STATIC
  ${CMAKE_CURRENT_LIST_DIR}/terminal_renderer.cpp ${CMAKE_CURRENT_LIST_DIR}/terminal_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/graphics_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/graphics_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/graphics_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/graphics_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/held_stderr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/kitty_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/sixel_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_query.cpp)
target_include_directories(host_terminal PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(host_terminal PUBLIC platform ZLIB::ZLIB)
vilkuset_warnings(host_terminal)
target_link_libraries(host PRIVATE host_terminal)
