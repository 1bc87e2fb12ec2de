# The host's sound output for the music kit (included from host/CMakeLists.txt).
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
add_library(host_sound STATIC ${CMAKE_CURRENT_LIST_DIR}/open_sound_device.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/pulse_sound_device.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/sdl_sound_device.cpp)
target_include_directories(host_sound PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(host_sound PUBLIC music PkgConfig::SDL2 PkgConfig::PULSE)
vilkuset_warnings(host_sound)
