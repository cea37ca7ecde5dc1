// The notice that the game can no longer be won: a band across the table's free strip (between the
// pyramid and the stock row, where it hides no card and no button) with two lines, the second telling
// how many undos lead back to the last winnable position. It closes by itself after kShowSeconds or
// when a touch begins on the band; that touch still reaches what lies beneath, and touches elsewhere
// are not its business. It lies under the scene's dialogs, which may open over it.
#pragma once

#include <string>

#include "felt/core/Application.h"
#include "ui/TimedNotice.h"

class NoWayBackNotice : public TimedNotice {
public:
    static constexpr float kShowSeconds = 5.0f;
    static constexpr int TAG = 14;  // child tag on the game layer
    // Its z-order on the game layer: over the cards and the bars, under every dialog (102 and up).
    static constexpr int Z_ORDER = 101;

    // `undos`: above 0 the undos back to a winnable position, 0 when not even the deal could be
    // won, below 0 when the way back is not known (then only the first line shows).
    static NoWayBackNotice* create(const felt::Language& language, const int& undos);

    bool init(const felt::Language& language, const int& undos);

    // The message for `undos` as above: "\n" between the two lines.
    static std::string messageFor(bool japanese, int undos);

    // Closes the notice now; nothing when it is already closed.
    using TimedNotice::close;

protected:
    NoWayBackNotice() = default;

private:
    using Layer::init;
};
