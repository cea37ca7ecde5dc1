// The notice that the game can no longer be won: a band across the table's free strip (between the
// pyramid and the stock row, where it hides no card and no button) with two lines, the second telling
// how many undos lead back to the last winnable position. When that way back is known and its owner
// can take it, a "Take me back" button at the band's right end does (the lines move left to make
// room). It closes by itself after kShowSeconds, when its button is pressed, or when a touch begins
// elsewhere on the band; that touch still reaches what lies beneath, and touches off the band are
// not its business. It lies under the scene's dialogs, which may open over it.
#pragma once

#include <functional>
#include <string>

#include "felt/core/Application.h"
#include "ui/TimedNotice.h"

namespace felt::ui {
class Button;
}

class NoWayBackNotice : public TimedNotice {
public:
    static constexpr float kShowSeconds = 5.0f;
    static constexpr int TAG = 14;  // child tag on the game layer
    // Its z-order on the game layer: over the cards and the bars, under every dialog (102 and up).
    static constexpr int Z_ORDER = 101;

    // `undos`: above 0 the undos back to a winnable position, 0 when not even the deal could be
    // won, below 0 when the way back is not known (then only the first line shows).
    // `takeBack`: what "Take me back" does; the button shows only when it is set and `undos` is
    // above 0. It runs once, on the game thread, and the notice closes after it.
    static NoWayBackNotice* create(const felt::Language& language, const int& undos,
                                   std::function<void()> takeBack = {});

    bool init(const felt::Language& language, const int& undos, std::function<void()> takeBack);

    // The tag of "Take me back" among the notice's controls.
    static constexpr int TAKE_BACK_TAG = 1;
    // The button while the notice is open and offers it; null otherwise.
    felt::ui::Button* getTakeBackButton() const { return getContent() ? takeBackButton_ : nullptr; }

    // The undos back as they stand now, when the player plays on under the notice: its second line
    // then names what the button does. Nothing once it is closed.
    void setUndos(int undos);

    // The message for `undos` as above: "\n" between the two lines.
    static std::string messageFor(bool japanese, int undos);

    // Closes the notice now; nothing when it is already closed.
    using TimedNotice::close;

protected:
    NoWayBackNotice() = default;

private:
    using Layer::init;

    // Scales and places the lines on the band, left of the button when there is one.
    void fitMessage();

    bool japanese_ = false;
    felt::ui::Button* takeBackButton_ = nullptr;  // child of the content, while it is open
    std::function<void()> takeBack_;
};
