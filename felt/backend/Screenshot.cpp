#include "felt/backend/Screenshot.h"

#include "felt/backend/ImageFile.h"
#include "felt/backend/SdlRenderDevice.h"
#include "felt/core/Director.h"
#include "felt/render/Renderer.h"
#include "felt/scene/Scene.h"

namespace felt {

Image captureScene(RenderDevice& device, int width, int height) {
    Image image;
    Director* director = Director::getInstance();
    RenderDevice* previous = RenderDevice::current();
    RenderDevice::setCurrent(&device);
    device.setTarget(nullptr);
    device.clear({0, 0, 0, 255});
    const Size design = director->getWinSize();
    const float sx = float(width) / design.width, sy = float(height) / design.height;
    const Transform2D projection{sx, 0, 0, -sy, 0, float(height)};
    // A private renderer: a capture may be asked for while a frame is being drawn.
    Renderer renderer;
    renderer.begin(device, projection);
    if (Scene* scene = director->getRunningScene()) scene->visit(renderer, projection, 255);
    renderer.end();
    device.readPixels(image);
    RenderDevice::setCurrent(previous ? previous : &device);
    return image;
}

bool saveOpaquePng(Image image, const std::string& path) {
    if (image.empty()) return false;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return saveImagePng(image, path);
}

bool saveSceneScreenshot(const std::string& path, int width, int height) {
    std::unique_ptr<SdlRenderDevice> device = SdlRenderDevice::createOffscreen(width, height);
    if (!device) return false;
    return saveOpaquePng(captureScene(*device, width, height), path);
}

}  // namespace felt
