# The browser build (the `web` preset): the emulated PC, the sound kit, the presentation and the
# pictures for WebAssembly, with the page in host/web as their host. The tools it runs at build
# time (png_to_block, the song maker) are built for the build machine first.
include(ExternalProject)

set(native_tools_dir ${CMAKE_BINARY_DIR}/native-tools)
set(VILKUSET_NATIVE_PNG_TO_BLOCK ${native_tools_dir}/pictures/png_to_block)
set(VILKUSET_SONG ${native_tools_dir}/vilkuset.mod)
ExternalProject_Add(
  native_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${native_tools_dir}
  CMAKE_ARGS -DVILKUSET_BUILD_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Release
             -DVILKUSET_WERROR=${VILKUSET_WERROR} -DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=c++
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${native_tools_dir} --target png_to_block song
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${VILKUSET_NATIVE_PNG_TO_BLOCK} ${VILKUSET_SONG})

# The page is downloaded, so its program is built for size: -Os and link-time optimisation
# across the libraries (libxmp, the presentation, the hosts) take a tenth off the WebAssembly
# gzipped (22 KB).
# -Oz would take 6 KB more, but the page's seeks, which replay the presentation, would take
# twice as long as with -O3, against half as long again with -Os.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Os> -flto)
add_link_options($<$<NOT:$<CONFIG:Debug>>:-Os> -flto)

include(cmake/libxmp_wasm.cmake)

# The page runs on one thread: a worker would need SharedArrayBuffer, and with it cross-origin
# isolation headers that a plain static host does not send.
add_library(Threads::Threads INTERFACE IMPORTED)
# No installed song folder: the song is preloaded beside the program.
set(VILKUSET_DATA_DIR "")

# C++ exceptions carry the program's exit and the kit's errors. -fwasm-exceptions would be
# smaller, but this toolchain's wasm-opt fails on it together with ASYNCIFY.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# emscripten's JavaScript tools need Debian's node modules (acorn) when the machine's node is not
# Debian's, also when a build is started without the preset.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

add_subdirectory(platform)
add_subdirectory(music)
add_subdirectory(pictures)
add_subdirectory(core)
add_subdirectory(host/web)
if(VILKUSET_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()
