/*
 * Draws the running scene into a render device, reads the pixels back and writes them as an opaque
 * PNG. saveSceneScreenshot runs the whole path: target check, off-screen device, captureScene,
 * then saveOpaquePng. The current render device is global state that drawScene swaps for the
 * length of a drawing. Failures pass through one helper, which hands the reason to the caller or
 * logs it.
 */
#include "felt/backend/Screenshot.h"

#include <cstring>
#include <utility>

#include "felt/backend/ImageFile.h"
#include "felt/backend/SdlRenderDevice.h"
#include "felt/base/Log.h"
#include "felt/core/Director.h"
#include "felt/io/AtomicFile.h"
#include "felt/render/Renderer.h"
#include "felt/scene/Scene.h"

namespace felt {

void drawScene(RenderDevice& device, int width, int height) {
    Director* director = Director::getInstance();
    RenderDevice* previous = RenderDevice::current();
    RenderDevice::setCurrent(&device);
    device.setTarget(nullptr);
    device.clear({0, 0, 0, 255});
    const Size design = director->getWinSize();
    const float sx = float(width) / design.width, sy = float(height) / design.height;
    // Scene y grows upwards and pixel rows downwards, hence the negative scale and the shift by
    // the height: with sy = 1 and height 960, y = 0 lands on 960 and y = 960 on 0.
    const Transform2D projection{sx, 0, 0, -sy, 0, float(height)};
    // A private renderer: a capture may be asked for while a frame is being drawn.
    Renderer renderer;
    renderer.begin(device, projection);
    if (Scene* scene = director->getRunningScene()) scene->visit(renderer, projection, 255);
    renderer.end();
    RenderDevice::setCurrent(previous ? previous : &device);
}

Image captureScene(RenderDevice& device, int width, int height) {
    drawScene(device, width, height);
    Image image;
    device.readPixels(image);
    return image;
}

namespace {

// Returns false in both cases, so a caller can report and leave in one statement; the log is used
// only when `why` is null.
bool failed(std::string reason, std::string* why) {
    if (why)
        *why = std::move(reason);
    else
        log::write(log::Priority::ERROR, "felt", reason);
    return false;
}

}  // namespace

std::string screenshotTargetProblem(const std::string& path) {
    if (path.empty()) return "a screenshot needs a file name";
    const std::string what = unreplaceableReason(path);
    if (what.empty()) return {};
    return path + " is " + what + ": a screenshot replaces only a regular file or makes a new one";
}

bool saveOpaquePng(Image image, const std::string& path, std::string* why) {
    // Checked here too, since callers may come straight here with an image of their own.
    if (std::string problem = screenshotTargetProblem(path); !problem.empty())
        return failed(std::move(problem), why);
    if (image.empty()) return failed("cannot draw the screenshot " + path, why);
    // Alpha is the fourth byte of each pixel: indices 3, 7, 11 and so on. `image` is a by-value
    // parameter, so the caller's pixels keep their alpha.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    int error = 0;
    if (!writeImagePng(image, path, error))
        return failed("cannot write the screenshot " + path + ": " + std::strerror(error), why);
    return true;
}

bool saveSceneScreenshot(const std::string& path, int width, int height, std::string* why) {
    // The path is looked at before anything is drawn.
    if (std::string problem = screenshotTargetProblem(path); !problem.empty())
        return failed(std::move(problem), why);
    std::unique_ptr<SdlRenderDevice> device = SdlRenderDevice::createOffscreen(width, height);
    if (!device) return failed("cannot draw the screenshot " + path + ": no off-screen renderer", why);
    return saveOpaquePng(captureScene(*device, width, height), path, why);
}

}  // namespace felt
