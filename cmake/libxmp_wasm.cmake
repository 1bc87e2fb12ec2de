# libxmp for WebAssembly: Debian's source (scripts/fetch-libxmp fetches it into build/, never into
# the repository), compiled here without its configure script, which cannot run its test programs
# under emscripten. Its core player (the one "libxmp-lite" ships) with the two loaders of the MOD
# files the kit takes (host/web/xmp_formats.c). Offered as PkgConfig::XMP, the name the native build finds.
# The fuzz build uses it natively too (VILKUSET_LIBXMP_FROM_SOURCE), instrumented as its own code.
set(VILKUSET_LIBXMP_SOURCE "" CACHE PATH "libxmp's source folder (default: fetched by scripts/fetch-libxmp)")
if(NOT VILKUSET_LIBXMP_SOURCE)
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-libxmp ${PROJECT_SOURCE_DIR}/build/third_party
    OUTPUT_VARIABLE fetched
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "scripts/fetch-libxmp could not fetch libxmp's source")
  endif()
  set(VILKUSET_LIBXMP_SOURCE ${fetched} CACHE PATH "libxmp's source folder" FORCE)
endif()

set(xmp ${VILKUSET_LIBXMP_SOURCE})
# The core player's files, as libxmp's src/Makefile lists them, less what the core player leaves
# out (the Paula simulator, the MED/HMN extras, temporary files for depackers).
set(xmp_player_files
    virtual period player read_event dataio misc mkstemp md5 lfo scan control filter effects mixer
    mix_all load_helpers load hio smix memio)
set(xmp_loader_files common sample mod_load flt_load)
set(xmp_sources ${PROJECT_SOURCE_DIR}/host/web/xmp_formats.c)
foreach(name IN LISTS xmp_player_files)
  list(APPEND xmp_sources ${xmp}/src/${name}.c)
endforeach()
foreach(name IN LISTS xmp_loader_files)
  list(APPEND xmp_sources ${xmp}/src/loaders/${name}.c)
endforeach()

add_library(xmp_core STATIC ${xmp_sources})
target_include_directories(xmp_core PUBLIC ${xmp}/include PRIVATE ${xmp}/src ${xmp}/src/loaders)
# What configure would find on this platform; XMP_SYM_VISIBILITY keeps xmp.h from including
# emscripten.h, which it would do inside its extern "C" block.
target_compile_definitions(
  xmp_core
  PUBLIC BUILDING_STATIC XMP_SYM_VISIBILITY
  PRIVATE LIBXMP_CORE_PLAYER LIBXMP_NO_PROWIZARD LIBXMP_NO_DEPACKERS HAVE_ROUND HAVE_POWF
          HAVE_ALLOCA_H HAVE_MKSTEMP HAVE_UMASK HAVE_FNMATCH)
# Someone else's code: its warnings are not ours to fix.
target_compile_options(xmp_core PRIVATE -w)
# Its mixer shifts negative samples left, which every compiler it meets does arithmetically. What
# else UBSan finds in it is reported and counted (scripts/fuzz), not fatal: its faults of memory
# still stop the fuzzer, ours too.
if(VILKUSET_FUZZ)
  target_compile_options(xmp_core PRIVATE -fno-sanitize=shift-base -fsanitize-recover=undefined)
endif()

add_library(PkgConfig::XMP INTERFACE IMPORTED)
target_link_libraries(PkgConfig::XMP INTERFACE xmp_core)
