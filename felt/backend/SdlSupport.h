// SDL start-up shared by the backends: each subsystem is initialised once, on first use.
#pragma once

namespace felt::sdl {

// SDL itself without any subsystem (enough for surfaces and software renderers); false on failure.
bool initCore();
// The video subsystem (windows, input); false without a display.
bool initVideo();
// SDL2_image (PNG, JPEG).
bool initImage();
// SDL2_ttf.
bool initFonts();

}  // namespace felt::sdl
