# The host's sound output for the music kit (included from host/CMakeLists.txt).
add_library(host_sound STATIC ${CMAKE_CURRENT_LIST_DIR}/sdl_sound_device.cpp)
target_include_directories(host_sound PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(host_sound PUBLIC music PkgConfig::SDL2)
vilkuset_warnings(host_sound)
