// A view without a display: a software renderer drawing into an off-screen 640 x 960 surface and a
// manual clock. Frames are stepped by the caller (exactly 1/60 s each); the scene is drawn only
// when a screenshot is asked for.
#pragma once

#include <memory>
#include <string>

#include "felt/backend/View.h"
#include "felt/render/Image.h"

namespace felt {

class SdlRenderDevice;

class HeadlessView : public View {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 960;
    static constexpr float kFrameSeconds = 1.0f / 60;

    explicit HeadlessView(int width = kWidth, int height = kHeight);
    ~HeadlessView() override;

    ViewBackend getBackend() const override { return ViewBackend::HEADLESS; }
    RenderDevice* getRenderDevice() override;
    Size getFrameSize() const override;
    void processEvents(double) override {}

    // Runs `frames` frames of the director, 1/60 s each.
    void stepFrames(int frames);
    // Draws the running scene now into the surface, as a display would show it.
    void draw();
    // The same, and answers its pixels (width x height of the surface).
    Image capture();
    // Draws the running scene and writes it as a PNG; false when the file cannot be written.
    bool saveScreenshot(const std::string& path, std::string* why = nullptr);

private:
    std::unique_ptr<SdlRenderDevice> device_;
    int width_, height_;
};

}  // namespace felt
