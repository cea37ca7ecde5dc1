// The desktop's colour and photo choosers. The choose calls block until the player has chosen or
// cancelled, so the host runs them on worker threads; the can-calls are asked on the game thread.
#pragma once

#include <optional>
#include <string>

#include "felt/base/Geometry.h"

namespace desktop {

class Chooser {
public:
    virtual ~Chooser() = default;

    // Whether the chooser can be shown at all (a display, the program); when not, the host's
    // buttons do nothing.
    virtual bool canChooseFile() const = 0;
    virtual bool canChooseColour() const = 0;
    // An image file for the card back (`isCard`) or the background; nothing when cancelled.
    virtual std::optional<std::string> chooseImageFile(bool isCard) = 0;
    // A colour starting from `start`; nothing when cancelled.
    virtual std::optional<felt::Color3B> chooseColour(bool isCard, felt::Color3B start) = 0;
    // Closes open choosers (they answer nothing) and refuses new ones; any thread.
    virtual void cancel() {}
};

}  // namespace desktop
