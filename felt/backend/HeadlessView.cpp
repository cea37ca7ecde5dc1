/*
 * Drives the director with a fixed time step and draws into an off-screen device on request.
 * Stepping and drawing are separate: stepFrames() advances the scene, while capture() and
 * saveScreenshot() render its current state. Without a device frames can still be stepped, but
 * drawing does nothing.
 */
#include "felt/backend/HeadlessView.h"

#include "felt/backend/Screenshot.h"
#include "felt/backend/SdlRenderDevice.h"
#include "felt/base/Log.h"
#include "felt/core/Director.h"

namespace felt {

HeadlessView::HeadlessView(int width, int height)
    : device_(SdlRenderDevice::createOffscreen(width, height)), width_(width), height_(height) {
    if (!device_) log::warning("felt", "headless view without a renderer: nothing can be drawn");
}

HeadlessView::~HeadlessView() = default;

RenderDevice* HeadlessView::getRenderDevice() {
    return device_.get();
}

Size HeadlessView::getFrameSize() const {
    return {static_cast<float>(width_), static_cast<float>(height_)};
}

void HeadlessView::stepFrames(int frames) {
    Director* director = Director::getInstance();
    // The step ignores real time: 60 frames advance the scene by one second however long they
    // take.
    for (int i = 0; i < frames; ++i) director->drawFrame(kFrameSeconds);
}

void HeadlessView::draw() {
    if (device_) drawScene(*device_, width_, height_);
}

Image HeadlessView::capture() {
    if (!device_) return {};
    return captureScene(*device_, width_, height_);
}

bool HeadlessView::saveScreenshot(const std::string& path, std::string* why) {
    // Leaves `why` untouched.
    if (!device_) return false;
    return saveOpaquePng(capture(), path, why);
}

}  // namespace felt
