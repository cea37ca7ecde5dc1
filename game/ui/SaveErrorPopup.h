// The notice that saving a photo picked from the gallery failed: a panel rising from the bottom edge
// with the message, closed by a touch that begins on the panel or by itself after 3.0 s. It neither
// dims the window nor blocks touches outside its panel.
#pragma once

#include "felt/base/Ref.h"
#include "felt/core/Application.h"
#include "felt/event/EventListener.h"
#include "felt/scene/Layer.h"

namespace felt {
class Label;
class Sprite;
}  // namespace felt

class SaveErrorPopup : public felt::Layer {
public:
    static constexpr float kShowSeconds = 3.0f;

    static SaveErrorPopup* create(const felt::Language& language, const bool& outOfMemory);
    ~SaveErrorPopup() override;

    bool init(const felt::Language& language, const bool& outOfMemory);

    // While open: the layer holding panel and message (tests and the state dump).
    felt::Layer* getContent() const { return content_; }
    felt::Sprite* getPanel() const { return panel_; }
    felt::Label* getMessage() const { return message_; }

protected:
    SaveErrorPopup() = default;

private:
    using Layer::init;
    // Removes the content and then the emptied notice itself.
    void close();

    felt::Layer* content_ = nullptr;  // child, until closed
    felt::Sprite* panel_ = nullptr;   // child of content_
    felt::Label* message_ = nullptr;  // child of content_
    felt::RefPtr<felt::TouchListener> touchListener_;
};
