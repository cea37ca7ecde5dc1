// The surface the game is shown on, and where its input comes from. Two backends implement it:
// SdlView (a desktop window) and HeadlessView (no display: an off-screen software surface with a
// manual clock, for tests and automation). Nothing here names SDL.
//
// Input arrives as touches in design points (origin bottom left, y up), key codes and, from a
// desktop mouse, the pointer's hover and wheel; both backends deliver them through the same
// functions, which tests and the automation driver call directly.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "felt/base/Geometry.h"
#include "felt/event/KeyCode.h"

namespace felt {

class RenderDevice;
class Touch;

enum class ViewBackend { WINDOW, HEADLESS };

// The pointer's shape over the view: the arrow, or the hand over what a click would play or press.
enum class Cursor { ARROW, HAND };

// Where a desktop window is and how it shows, in the desktop's pixels (window coordinates, the
// title bar and frame not counted). The place and size are those of the window when it is neither
// fullscreen nor maximised: leaving either state goes back to them.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    bool maximized = false;
    bool operator==(const WindowGeometry&) const = default;
};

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
        FOREGROUND,
        WHEEL
    };
    Type type = Type::TOUCH_BEGAN;
    int touchId = 0;
    Vec2 point;
    KeyCode key = KeyCode::UNKNOWN;
    bool repeat = false;  // KEY_PRESSED sent again by a held key
    Vec2 steps;           // WHEEL: the notches turned (see mouseScrolled)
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
    // The place and state the next window opens with (the last run's, read by the launcher); none:
    // the default size, centred. A window that would not show on any display now is centred there.
    static void setStartGeometry(std::optional<WindowGeometry> geometry);
    static std::optional<WindowGeometry> getStartGeometry();
    // The geometry of the last window that closed in this process, kept for the launcher to write
    // after the run; none while no window has closed.
    static std::optional<WindowGeometry> closedWindowGeometry();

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
    // The window's geometry now; none for a view that is no window.
    virtual std::optional<WindowGeometry> getWindowGeometry() const { return std::nullopt; }
    // A window fills its screen (the design area at full height, centred) or goes back; a view that
    // is no window ignores it.
    virtual void setFullscreen(bool) {}
    virtual bool isFullscreen() const { return false; }
    // The pointer's shape (kept by every view; a window shows it).
    void setCursor(Cursor cursor);
    Cursor getCursor() const { return cursor_; }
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
    // held (only listeners that hear repeats get it). The view follows the modifier keys' presses
    // and releases and hands the ones held to every key event (getModifiers); going to the
    // background forgets them, since their releases happen elsewhere.
    void keyPressed(KeyCode code, bool repeat = false);
    void keyReleased(KeyCode code);
    unsigned getModifiers() const { return modifiers_; }
    // The mouse pointer moved to `point` with no button held (mouse listeners hear it), or left the
    // view.
    void mouseMoved(Vec2 point);
    void mouseLeft();
    // Where the pointer last hovered; none before it did and once it left the view.
    std::optional<Vec2> getPointerLocation() const { return pointer_; }
    // The wheel turned by `steps` (notches, fractions from a touchpad; y > 0 away from the user, x > 0
    // to the right) with the pointer at `point`. True when something scrolled.
    bool mouseScrolled(Vec2 point, Vec2 steps);
    // The application went to the background or came back (the hooks above, once per change).
    void setInBackground(bool background);
    bool isInBackground() const { return inBackground_; }

    // Sees every input of every view just before it is dispatched (touches of a finger that is not
    // down and repeated lifecycle changes are not inputs). One observer per process; empty: none.
    static void setInputObserver(std::function<void(const InputEvent&)> observer);

protected:
    // Touch ids that are down; each has one Touch object for its whole life.
    Touch* findTouch(int id);
    // The modifiers the system says are held, before a key event it delivers (a release missed while
    // another window had the keyboard is put right).
    void setHeldModifiers(unsigned modifiers) { modifiers_ = modifiers; }
    // Shows `cursor` (a window sets its pointer shape); called when the shape changes.
    virtual void applyCursor(Cursor) {}
    // A window records its geometry as it closes (closedWindowGeometry).
    static void noteClosedWindowGeometry(const WindowGeometry& geometry);

private:
    struct Active;
    std::unique_ptr<Active> active_;
    bool shouldClose_ = false;
    bool inBackground_ = false;
    Cursor cursor_ = Cursor::ARROW;
    unsigned modifiers_ = MOD_NONE;
    std::optional<Vec2> pointer_;
};

}  // namespace felt
