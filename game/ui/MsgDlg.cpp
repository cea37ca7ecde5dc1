/*
 * Shows a modal question in one of two forms: a message with Cancel and OK side by side, or a
 * column of choices above Cancel. The init() overload that create() is given arguments for lays
 * out the panel and stores the callbacks; the button tags then lead onButtonClicked() to the right
 * one. Cancel closes the dialog by itself, while the other buttons only run their callback, which
 * has to remove the dialog if it should go. addLowerChoice() can add one more row, but only after
 * the column form has been built.
 */
#include "ui/MsgDlg.h"

#include "felt/core/Director.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "felt/ui/Button.h"
#include "felt/ui/Layout.h"
#include "ui/Captions.h"

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr felt::Size kConfirmSize{542, 202};
constexpr float kMessageFontSize = 40;
constexpr int kConfirmButtonFontSize = 38;
constexpr int kChoiceButtonFontSize = 36;

// A callback may remove the dialog and so drop the function it is running from: call a copy.
void run(const MsgDlg::Callback& callback) {
    // A button with no callback does nothing when clicked, and the dialog stays open.
    if (!callback) return;
    const MsgDlg::Callback copy = callback;
    copy();
}

bool isJapanese(const felt::Language& language) {
    return language == felt::Language::JAPANESE;
}

felt::Label* whiteLabel(const std::string& text) {
    felt::Label* label = felt::Label::createWithTTF(text, kFont, kMessageFontSize);
    if (!label) return nullptr;
    label->setTextColor({255, 255, 255, 255});
    label->getContentSize();  // lays the glyphs out before the first draw
    return label;
}
}  // namespace

MsgDlg* MsgDlg::create(const felt::Language& language, const std::string& message, const Callback& callback) {
    return felt::createAutoreleased(new MsgDlg, language, message, callback);
}

// The middle button's caption and callback come before the top button's, so take care with the
// order: swapped pairs still compile.
MsgDlg* MsgDlg::create(const felt::Language& language, const std::string& title, const std::string& caption3,
                       const Callback& callback3, const std::string& caption2, const Callback& callback2) {
    return felt::createAutoreleased(new MsgDlg, language, title, caption3, callback3, caption2, callback2);
}

MsgDlg::~MsgDlg() = default;

bool MsgDlg::init(const felt::Language& language, const std::string& message, const Callback& callback) {
    if (!PopupLayer::init()) return false;
    // OK shares callback2_ with the top choice of the column form, so onButtonClicked() needs no
    // knowledge of which form is shown.
    callback2_ = callback;

    const felt::Size win = felt::Director::getInstance()->getWinSize();
    felt::ui::Layout* panel = felt::ui::Layout::create();
    panel->setBackGroundImage("ui/confirm.png");
    panel->setContentSize(kConfirmSize);
    // 101 is half the panel's height of 202, which centres it vertically at any window height. The
    // x is fixed: 49 centres the 542 point panel only in a window 640 points wide.
    panel->setPosition(49, win.height * 0.5f - 101);
    addChild(panel);
    panel_ = panel;

    const float w = kConfirmSize.width;
    const float h = kConfirmSize.height;
    if (felt::Label* label = whiteLabel(message)) {
        label->setPosition(w * 0.5f, h - 55);
        panel->addChild(label);
    }
    const bool japanese = isJapanese(language);
    if (felt::ui::Button* cancel =
            createButton(CANCEL_TAG, caption(Caption::CANCEL, japanese), kConfirmButtonFontSize)) {
        cancel->setPosition(w * 0.25f, 45);
        panel->addChild(cancel);
    }
    if (felt::ui::Button* ok = createButton(OK_TAG, caption(Caption::OK, japanese), kConfirmButtonFontSize)) {
        ok->setPosition(w * 0.75f, 45);
        panel->addChild(ok);
    }
    return true;
}

bool MsgDlg::init(const felt::Language& language, const std::string& title, const std::string& caption3,
                  const Callback& callback3, const std::string& caption2, const Callback& callback2) {
    if (!PopupLayer::init()) return false;
    callback2_ = callback2;
    callback3_ = callback3;

    const felt::Size win = felt::Director::getInstance()->getWinSize();
    felt::Sprite* panel = felt::Sprite::create("ui/dlg_min.png");
    if (!panel) panel = felt::Sprite::create();  // a missing image still leaves working buttons
    panel->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(panel);
    panel_ = panel;

    const float w = panel->getContentSize().width;
    const float h = panel->getContentSize().height;
    float top = h;
    if (!title.empty()) {
        if (felt::Label* label = whiteLabel(title)) {
            label->setPosition(w * 0.5f, h - 60);
            panel->addChild(label);
        }
        // A title takes 60 points off the space for the buttons; without one they spread over the
        // panel's full height.
        top = h - 60;
    }
    // Kept so that addLowerChoice() can spread the rows again over the same space.
    choiceTop_ = top;
    // Three rows share the space evenly. With top = 360 the step is 100, which puts Cancel at 80,
    // the middle choice at 180 and the top one at 280.
    const float step = (top - 60) / 3;
    const bool japanese = isJapanese(language);
    struct Row {
        int tag;
        std::string text;
        float y;
    };
    // The y values set the order on screen, not the order of this list. The OK tag carries the
    // caller's caption2 here and sits at the top.
    const Row rows[] = {
        {CANCEL_TAG, caption(Caption::CANCEL, japanese), step - 20},
        {OK_TAG, caption2, 3 * step - 20},
        {MIDDLE_TAG, caption3, 2 * step - 20},
    };
    for (const Row& row : rows) {
        if (felt::ui::Button* button = createButton(row.tag, row.text, kChoiceButtonFontSize)) {
            button->setPosition(w * 0.5f, row.y);
            panel->addChild(button);
        }
    }
    return true;
}

// Only Cancel removes the dialog here. Callbacks run as the last step of their case because they
// may free this object.
void MsgDlg::onButtonClicked(const int& tag) {
    switch (tag) {
        case CANCEL_TAG:
            removeFromParentAndCleanup(true);
            break;
        case OK_TAG:
            run(callback2_);
            break;
        case MIDDLE_TAG:
            run(callback3_);
            break;
        case LOWER_TAG:
            run(callback4_);
            break;
        default:
            break;
    }
}

void MsgDlg::addLowerChoice(const std::string& text, const Callback& callback) {
    // Ignores the call when there is no panel, no column space, or a lower choice already there;
    // in that last case the first callback is kept too.
    if (!panel_ || choiceTop_ <= 0 || panel_->getChildByTag(LOWER_TAG)) return;
    callback4_ = callback;
    const float w = panel_->getContentSize().width;
    // Four rows now share the space that three had. With choiceTop_ = 360 the step is 75: Cancel
    // 55, the new choice 130, middle 205 and top 280, so the top button stays where it was.
    const float step = (choiceTop_ - 60) / 4;
    if (felt::ui::Button* button = createButton(LOWER_TAG, text, kChoiceButtonFontSize)) {
        button->setPosition(w * 0.5f, 2 * step - 20);
        panel_->addChild(button);
    }
    // Moves the existing buttons apart to open the second row from the bottom; they are found by
    // tag, and one that was never created is skipped.
    const std::pair<int, float> rows[] = {{CANCEL_TAG, step - 20}, {MIDDLE_TAG, 3 * step - 20}, {OK_TAG, 4 * step - 20}};
    for (const auto& [tag, y] : rows)
        if (felt::Node* button = panel_->getChildByTag(tag)) button->setPositionY(y);
}
