// Pictures of the running scene, independent of the view that shows it.
//
// A screenshot is written as the game's files are (beside the target, then renamed over it), so it
// may only take the place of a regular file or make a new one: a device, a FIFO, a directory or a
// symbolic link at the path is left as it is and the screenshot refused. Its failures are its own:
// they never go through reportCannotSave, whose one warning is kept for the saved game.
#pragma once

#include <string>

#include "felt/render/Image.h"

namespace felt {

class RenderDevice;

// Draws the running scene into `device`'s output (`width` x `height` pixels, the design area
// stretched over it).
void drawScene(RenderDevice& device, int width, int height);
// The same, read back.
Image captureScene(RenderDevice& device, int width, int height);
// Pixels of a screenshot: the design area, one pixel a point.
inline constexpr int kScreenshotWidth = 640, kScreenshotHeight = 960;

// Draws the running scene off-screen at 640 x 960 and writes it as an opaque PNG; false when the
// path may not take it, or the scene cannot be drawn or the file written. Works with any view (the
// window's screenshot option). On failure `why`, when given, gets the reason in one line; without
// it the reason goes to stderr.
bool saveSceneScreenshot(const std::string& path, int width = kScreenshotWidth,
                         int height = kScreenshotHeight, std::string* why = nullptr);
// Writes `image` as a PNG with every pixel made opaque, like a screen; failures as above.
bool saveOpaquePng(Image image, const std::string& path, std::string* why = nullptr);
// Why a screenshot may not be written at `path` ("PATH is a FIFO: ..."), or "" when it may.
std::string screenshotTargetProblem(const std::string& path);

}  // namespace felt
