// The desktop window: resizable, titled as asked, 2:3 by default and fitting the screen; the design
// area is stretched over the whole window. Mouse (left button) and finger events become touches,
// Escape and the Android back key the back key; minimising or losing focus sends the application to
// the background, restoring brings it back, closing runs the background hook and quits. The window
// appears with its first drawn frame. Machines without a GPU draw with SDL's software renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "felt/backend/View.h"
#include "felt/core/Application.h"

namespace felt {

class SdlRenderDevice;

class SdlView : public View {
public:
    // The largest width and height of the window, in pixels: the window is made and kept no larger.
    // SDL's software framebuffer counts width x height x 4 bytes in an int, which overflows from
    // 23171 x 23171 on; 8192 a side (256 MB) is more than any display's height.
    static constexpr int kMaxSide = 8192;

    // nullptr (with a log line) when there is no display, or only a video driver that shows nothing
    // (sdl::displayProblem). The surface is asked for with the bit depths of `attributes`. A window
    // on X11 ends the process when the X connection breaks (sdl::handleDisplayLoss).
    static std::unique_ptr<SdlView> create(const std::string& title, const ContextAttributes& attributes = {},
                                           int width = 0, int height = 0);
    ~SdlView() override;

    ViewBackend getBackend() const override { return ViewBackend::WINDOW; }
    RenderDevice* getRenderDevice() override;
    Size getFrameSize() const override;
    void processEvents(double timeoutSeconds) override;
    bool waitForEvent(double timeoutSeconds) override;
    void wake() override;
    void present() override;

private:
    SdlView() = default;
    void handleEvent(const void* event);
    void showWhileStopped();
    Vec2 toDesign(float windowX, float windowY) const;

    void* window_ = nullptr;  // SDL_Window
    std::unique_ptr<SdlRenderDevice> device_;
    std::uint32_t wakeEvent_ = 0;
    bool mouseDown_ = false;
    bool shown_ = false;  // the window is mapped with the first presented frame
};

}  // namespace felt
