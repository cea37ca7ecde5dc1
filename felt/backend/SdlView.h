// The desktop window: resizable down to kMinWidth x kMinHeight, titled as asked and carrying the
// game's icon (the asset "icon/tavolin8.png"), 2:3 by default and fitting the screen, or where and
// as the start geometry says (View::setStartGeometry). How the design area lies in it is the
// director's resolution policy. Mouse (left button) and finger events become touches, in design
// points through the director's projection; the pointer's hover and wheel go to the mouse
// listeners; the Android back key is BACK and Escape is ESCAPE. F11 and Alt+Enter switch
// fullscreen (the keys are the window's own: the game does not hear them); where no window manager
// would carry that out, the window covers its display itself. Minimising or losing
// focus sends the application to the background, restoring brings it back, closing runs the
// background hook and quits; the geometry it closes with is kept (View::closedWindowGeometry).
// The window appears with its first drawn frame. Machines without a GPU draw with SDL's software
// renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // The smallest window: the design area at half its size, where a card's corner still reads.
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 480;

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
    std::optional<WindowGeometry> getWindowGeometry() const override;
    void setFullscreen(bool fullscreen) override;
    bool isFullscreen() const override;

    // Where a window of `wanted` geometry opens on displays of these usable areas (x, y, width,
    // height each): its size within kMinWidth x kMinHeight and the display it is on, and centred
    // on the first display when no part of its top edge (where the title bar is) would show.
    // Pure, for tests.
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static WindowGeometry placeOnDisplays(const WindowGeometry& wanted, const std::vector<Area>& displays);

protected:
    void applyCursor(Cursor cursor) override;

private:
    SdlView() = default;
    void handleEvent(const void* event);
    void showWhileStopped();
    // True when the key press was the window's own (fullscreen) and is not the game's.
    bool windowKey(const void* keyEvent);
    void noteNormalGeometry();
    // A window manager is there to carry out a fullscreen request (on X11 one may be missing).
    bool windowManagerAnswers() const;
    Vec2 toDesign(float windowX, float windowY) const;

    void* window_ = nullptr;  // SDL_Window
    std::unique_ptr<SdlRenderDevice> device_;
    std::uint32_t wakeEvent_ = 0;
    bool mouseDown_ = false;
    bool shown_ = false;  // the window is mapped with the first presented frame
    void* handCursor_ = nullptr;  // SDL_Cursor, made when first shown
    // The place and size while neither fullscreen nor maximised, and the one before the last
    // change (a window manager may report a maximised size before it says it maximised).
    WindowGeometry normal_;
    WindowGeometry normalBefore_;
    std::vector<int> swallowedKeys_;  // SDL key codes pressed for the window: their release too
    bool ownFullscreen_ = false;      // covering the display without a window manager
};

}  // namespace felt
