// Pictures of the running scene, independent of the view that shows it.
#pragma once

#include <string>

#include "felt/render/Image.h"

namespace felt {

class RenderDevice;

// Draws the running scene into `device`'s output (`width` x `height` pixels, the design area
// stretched over it) and reads it back.
Image captureScene(RenderDevice& device, int width, int height);
// Draws the running scene off-screen at 640 x 960 and writes it as an opaque PNG; false when it
// cannot be drawn or written. Works with any view (the window's screenshot option).
bool saveSceneScreenshot(const std::string& path, int width = 640, int height = 960);
// Writes `image` as a PNG with every pixel made opaque, like a screen.
bool saveOpaquePng(Image image, const std::string& path);

}  // namespace felt
