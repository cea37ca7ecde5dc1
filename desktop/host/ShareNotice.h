// The short notice that the share text was copied: a dark band with one line of text across the
// table's free strip (TimedNotice::tableStrip: no card or button lies there), which fades out by
// itself. It takes no touches.
#pragma once

#include <string>

#include "felt/scene/Layer.h"

namespace felt {
class Label;
}

namespace desktop {

class ShareNotice final : public felt::Layer {
public:
    static constexpr float kShowSeconds = 2.0f;  // fully shown, then a 0.3 s fade
    static constexpr int kZOrder = 1000;         // above every dialog of the game layer
    static constexpr const char* kName = "share-notice";

    static ShareNotice* create(const std::string& text);
    // Adds a notice to the running scene (replacing one still shown); nothing without a scene.
    static ShareNotice* show(const std::string& text);

    bool init(const std::string& text);
    felt::Label* getMessage() const { return message_; }

private:
    using Layer::init;
    felt::Label* message_ = nullptr;  // child
};

}  // namespace desktop
