# The libraries of the WebAssembly build: static builds of Debian's sources that scripts/deps web
# installs into TAVOLIN8_WEB_DEPS (CMAKE_PREFIX_PATH and CMAKE_FIND_ROOT_PATH name it), shown to the
# rest of the build under the names the native build uses (PkgConfig::SDL2, Threads::Threads).
set(TAVOLIN8_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "The prefix scripts/deps web built")
if(NOT EXISTS "${TAVOLIN8_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${TAVOLIN8_WEB_DEPS}: run scripts/deps web ${CMAKE_BINARY_DIR} first")
endif()
list(PREPEND CMAKE_PREFIX_PATH "${TAVOLIN8_WEB_DEPS}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${TAVOLIN8_WEB_DEPS}")

find_package(SDL2 REQUIRED CONFIG)
find_package(freetype REQUIRED CONFIG)
if(NOT TARGET Freetype::Freetype)
  add_library(Freetype::Freetype ALIAS freetype)
endif()
# SDL2_image decodes PNG and JPEG with its built-in stb code, yet its package asks for libpng and
# libjpeg: stand-ins that bring nothing.
foreach(stand_in JPEG::JPEG PNG::PNG)
  if(NOT TARGET ${stand_in})
    add_library(${stand_in} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)

add_library(tavolin8_web_sdl2 INTERFACE)
target_link_libraries(tavolin8_web_sdl2 INTERFACE SDL2_image::SDL2_image-static SDL2_mixer::SDL2_mixer-static
                      SDL2::SDL2-static)
add_library(PkgConfig::SDL2 ALIAS tavolin8_web_sdl2)

# One thread: the build uses no shared memory, so it runs on any static host (felt/core/Worker.h).
add_library(tavolin8_web_threads INTERFACE)
add_library(Threads::Threads ALIAS tavolin8_web_threads)

# The floating-point std::to_chars and std::from_chars that Emscripten 3.1's C++ library lacks.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/web/compat/FloatCharconv.h>")
