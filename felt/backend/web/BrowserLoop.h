// The frame loop of the browser build. A page cannot block, so the desktop's loop (Application::run,
// which waits for input between frames) is replaced by one call per animation frame of the browser
// (emscripten_set_main_loop with requestAnimationFrame): input is taken from SDL's queue, and a frame
// is drawn when the director has work, advanced by the time since the last one (at most 0.25 s), as
// on the desktop. A resting table draws nothing.
//
// The page's lifecycle is the application's: visibility hidden or page hide sends it to the
// background (the game saves itself), visible again brings it back. SDL's own window events (focus
// and visibility, which arrive a frame late or never once the page is hidden) are not used.
//
// When the director ends (the back key on the table), the application's end runs as on the desktop
// (image saves finish, the scene exits) and the page is told (Module.onGameEnded). Game thread only.
//
// For measurements the page gets Module.launchStartTime and Module.launchEndTime (performance.now()
// around onLaunch) and Module.firstFrameTime (at the first frame drawn), and the exported
// felt_web_frames_drawn().
#pragma once

namespace felt {

class Application;

namespace web {

// Launches `app` (onLaunch, which opens the canvas as its window) and hands the loop to the browser;
// answers only when the launch fails (1). In a page, main() returns into the browser's event loop
// and the game goes on.
int runInBrowser(Application& app);

// The page was hidden (true) or shown again; what the page's lifecycle handlers call.
void setPageHidden(bool hidden);

}  // namespace web
}  // namespace felt
