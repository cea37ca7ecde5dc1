// SDL start-up shared by the backends: each subsystem is initialised once, on first use.
#pragma once

#include <string>

namespace felt::sdl {

// SDL itself without any subsystem (enough for surfaces and software renderers); false on failure.
bool initCore();
// The video subsystem (windows, input); false without a display. The reason goes to the log unless
// `why` takes it.
bool initVideo(std::string* why = nullptr);
// Why a window could not be seen, after initVideo: SDL found no display at all, or fell back to a
// video driver that shows nothing (offscreen, dummy) that SDL_VIDEODRIVER did not ask for. Empty
// when a window can be shown.
std::string displayProblem();
// When the connection to the X server breaks (the server ended, the session closed), Xlib's default
// prints a line about a broken connection and exits through the program's exit handlers while the
// game thread is still inside SDL. Installed instead: one line on stderr, then _exit(1) at once. The
// game's files are as its last save left them (it saves at every rest). Only for SDL's x11 driver;
// the game thread, after the window exists.
void handleDisplayLoss();
// The audio drivers for SDL to try (its SDL_HINT_AUDIODRIVER), when SDL_AUDIODRIVER names none: every
// driver SDL would pick by itself but PulseAudio where no PulseAudio server can be (no PULSE_SERVER,
// no pulse/native socket in the runtime folder or the system one). Empty: SDL's own choice stands.
std::string audioDriverChoice();
// SDL2_image (PNG, JPEG).
bool initImage();

}  // namespace felt::sdl
