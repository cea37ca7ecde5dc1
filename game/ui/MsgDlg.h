// A modal question over the table: Cancel plus one or two answers bound to the caller's callbacks.
//
// Confirmation form: a message, Cancel (tag 1) and OK (tag 2). Choice form: an optional title, the
// upper choice (tag 2), the middle choice (tag 3) and Cancel (tag 1). Cancel removes the dialog; an
// answer only runs its callback and leaves the dialog open (the callback decides what follows).
#pragma once

#include <functional>
#include <string>

#include "felt/core/Application.h"
#include "ui/PopupLayer.h"

class MsgDlg : public PopupLayer {
public:
    using Callback = std::function<void()>;

    static constexpr int CANCEL_TAG = 1;
    static constexpr int OK_TAG = 2;  // also the upper choice
    static constexpr int MIDDLE_TAG = 3;
    static constexpr int LOWER_TAG = 4;  // the choice form's optional fourth button

    // The confirmation form; `callback` runs on OK.
    static MsgDlg* create(const felt::Language& language, const std::string& message,
                          const Callback& callback);
    // The choice form; an empty `title` shows none and moves the buttons up.
    static MsgDlg* create(const felt::Language& language, const std::string& title,
                          const std::string& caption3, const Callback& callback3, const std::string& caption2,
                          const Callback& callback2);
    ~MsgDlg() override;

    bool init(const felt::Language& language, const std::string& message, const Callback& callback);
    bool init(const felt::Language& language, const std::string& title, const std::string& caption3,
              const Callback& callback3, const std::string& caption2, const Callback& callback2);

    void onButtonClicked(const int& tag) override;

    // Choice form only: a third choice (tag 4) under the middle one, bound to `callback`; the four
    // buttons then share the panel's height in quarters (Cancel lowest). Once per dialog.
    void addLowerChoice(const std::string& text, const Callback& callback);

    // The panel the texts and buttons lie on (tests and the state dump).
    felt::Node* getPanel() const { return panel_; }

protected:
    MsgDlg() = default;

private:
    using PopupLayer::init;

    Callback callback2_;
    Callback callback3_;
    Callback callback4_;
    felt::Node* panel_ = nullptr;  // child
    float choiceTop_ = 0;          // the choice form's top of the buttons' area (below the title)
};
