// The surface the game is shown on, and where its input comes from. Two backends implement it:
// SdlView (a desktop window) and HeadlessView (no display: an off-screen software surface with a
// manual clock, for tests and automation). Nothing here names SDL.
//
// Input arrives as touches in design points (origin bottom left, y up) and key codes; both
// backends deliver them through the same functions, which tests and the automation driver call
// directly.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "felt/base/Geometry.h"
#include "felt/event/KeyCode.h"

namespace felt {

class RenderDevice;
class Touch;

enum class ViewBackend { WINDOW, HEADLESS };

// One input as a view delivered it (touch points in design points), for the automation recorder.
struct InputEvent {
    enum class Type {
        TOUCH_BEGAN,
        TOUCH_MOVED,
        TOUCH_ENDED,
        TOUCH_CANCELLED,
        KEY_PRESSED,
        KEY_RELEASED,
        BACKGROUND,
        FOREGROUND
    };
    Type type = Type::TOUCH_BEGAN;
    int touchId = 0;
    Vec2 point;
    KeyCode key = KeyCode::UNKNOWN;
    bool repeat = false;  // KEY_PRESSED sent again by a held key
};

class View {
public:
    // A view of the default backend: the window unless headless was chosen.
    static std::unique_ptr<View> create(const std::string& title);
    static void setDefaultBackend(ViewBackend backend);
    static ViewBackend getDefaultBackend();
    // Why no window can be seen here: no display, or only a video driver that shows nothing (one
    // that SDL_VIDEODRIVER names is taken as wanted). Empty when a window can be shown. Connects to
    // the display, as the window would.
    static std::string windowProblem();

    View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View();

    virtual ViewBackend getBackend() const = 0;
    // The device that draws into this view (owned by the view).
    virtual RenderDevice* getRenderDevice() = 0;
    // The drawable size in pixels.
    virtual Size getFrameSize() const = 0;
    // Handles window and input events, waiting at most `timeoutSeconds` for the first (0: none;
    // negative: as long as it takes).
    virtual void processEvents(double timeoutSeconds) = 0;
    // Waits as processEvents does for an event (or a wake()), but leaves it to processEvents: true
    // when one is there. A view without a queue of its own (headless) answers false at once.
    virtual bool waitForEvent(double timeoutSeconds) {
        (void)timeoutSeconds;
        return false;
    }
    // Interrupts a wait in processEvents. The only call that is safe from any thread.
    virtual void wake() {}
    // Shows what was drawn.
    virtual void present();
    // The window was closed (or quit was asked for).
    bool shouldClose() const { return shouldClose_; }
    void requestClose() { shouldClose_ = true; }

    // Hooks the application installs: the window was hidden/minimised or lost focus, came back,
    // or is closing (the background hook runs before the close).
    std::function<void()> onEnterBackground;
    std::function<void()> onEnterForeground;

    // --- input in design points -----------------------------------------------------------------
    void touchBegan(int id, Vec2 point);
    void touchMoved(int id, Vec2 point);
    void touchEnded(int id, Vec2 point);
    void touchCancelled(int id, Vec2 point);
    // Press and release of a key. `repeat`: the press is one the system repeats while the key is
    // held (only listeners that hear repeats get it).
    void keyPressed(KeyCode code, bool repeat = false);
    void keyReleased(KeyCode code);
    // The application went to the background or came back (the hooks above, once per change).
    void setInBackground(bool background);
    bool isInBackground() const { return inBackground_; }

    // Sees every input of every view just before it is dispatched (touches of a finger that is not
    // down and repeated lifecycle changes are not inputs). One observer per process; empty: none.
    static void setInputObserver(std::function<void(const InputEvent&)> observer);

protected:
    // Touch ids that are down; each has one Touch object for its whole life.
    Touch* findTouch(int id);

private:
    struct Active;
    std::unique_ptr<Active> active_;
    bool shouldClose_ = false;
    bool inBackground_ = false;
};

}  // namespace felt
