#include "felt/backend/HeadlessView.h"

#include "felt/backend/ImageFile.h"
#include "felt/backend/SdlRenderDevice.h"
#include "felt/base/Log.h"
#include "felt/core/Director.h"
#include "felt/render/Renderer.h"
#include "felt/scene/Scene.h"

namespace felt {

HeadlessView::HeadlessView(int width, int height)
    : device_(SdlRenderDevice::createOffscreen(width, height)), width_(width), height_(height) {
    if (!device_) log::warning("felt", "headless view without a renderer: nothing can be drawn");
}

HeadlessView::~HeadlessView() = default;

RenderDevice* HeadlessView::getRenderDevice() { return device_.get(); }

Size HeadlessView::getFrameSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

void HeadlessView::stepFrames(int frames) {
    Director* director = Director::getInstance();
    for (int i = 0; i < frames; ++i) director->drawFrame(kFrameSeconds);
}

Image HeadlessView::capture() {
    Image image;
    if (!device_) return image;
    Director* director = Director::getInstance();
    RenderDevice::setCurrent(device_.get());
    device_->setTarget(nullptr);
    device_->clear({0, 0, 0, 255});
    Renderer& renderer = director->getRenderer();
    const Size design = director->getWinSize();
    const float sx = float(width_) / design.width, sy = float(height_) / design.height;
    const Transform2D projection{sx, 0, 0, -sy, 0, float(height_)};
    renderer.begin(*device_, projection);
    if (Scene* scene = director->getRunningScene()) scene->visit(renderer, projection, 255);
    renderer.end();
    device_->readPixels(image);
    return image;
}

bool HeadlessView::saveScreenshot(const std::string& path) {
    Image image = capture();
    if (image.empty()) return false;
    // The read-back is opaque where the scene covered it; keep the file opaque like a screen.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return saveImagePng(image, path);
}

}  // namespace felt
