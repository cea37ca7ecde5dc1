# SDL2, SDL2_image and SDL2_mixer of the native build: static builds of Debian's sources that
# scripts/deps native installs into TAVOLIN8_SDL_PREFIX, shown to the rest of the build as PkgConfig::SDL2.
# Built from source so that the program maps only what it uses: SDL opens the X11, Wayland, PulseAudio
# and ALSA libraries when it starts one of them (a headless run maps none), SDL2_image decodes with its
# built-in code (no libpng, libjpeg, libtiff or libwebp) and SDL2_mixer reads Ogg Vorbis with its own.
# One prefix serves every native build of the tree (build, build-asan, the fuzzers'...): scripts/setup
# makes it.
set(TAVOLIN8_SDL_PREFIX "${PROJECT_SOURCE_DIR}/build/deps/prefix" CACHE PATH "The prefix scripts/deps native built")
if(NOT EXISTS "${TAVOLIN8_SDL_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No SDL libraries in ${TAVOLIN8_SDL_PREFIX}: run scripts/setup (or scripts/deps native) first")
endif()
find_package(SDL2 REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${TAVOLIN8_SDL_PREFIX}")
# SDL2_image's package asks for libpng and libjpeg even when its built-in decoder is used.
foreach(stand_in JPEG::JPEG PNG::PNG)
  if(NOT TARGET ${stand_in})
    add_library(${stand_in} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2_image REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${TAVOLIN8_SDL_PREFIX}")
find_package(SDL2_mixer REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${TAVOLIN8_SDL_PREFIX}")
add_library(tavolin8_sdl2 INTERFACE)
target_link_libraries(tavolin8_sdl2 INTERFACE SDL2_image::SDL2_image-static SDL2_mixer::SDL2_mixer-static
                      SDL2::SDL2-static)
add_library(PkgConfig::SDL2 ALIAS tavolin8_sdl2)
