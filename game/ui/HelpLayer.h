// How to play: a modal dialog with the rules and the desktop's keys in the player's language, a small
// picture of the table drawn from colour boxes and letters (the pyramid of 28 cards, its open bottom
// row with a pair of 13 picked out, the stock and the two waste cards: no image file), and a Close
// button. The game opens it with F1;
// Close, F1 again, Escape and the back key close it.
//
// Ownership: the panel and its boxes and texts are children of the dialog. Game thread only.
#pragma once

#include "felt/core/Application.h"
#include "ui/PopupLayer.h"

class HelpLayer : public PopupLayer {
public:
    // The tag the scene gives the dialog among its children.
    // Its tag on the game layer (beside MainScene's own, NoWayBackNotice 14, KeyboardPlay 20, CardOutline 21).
    static constexpr int TAG = 22;
    static constexpr int CLOSE_TAG = 1;
    // The picture: the size of one card in it, in points, and of the pyramid's rows.
    static constexpr float CARD_WIDTH = 26;
    static constexpr float CARD_HEIGHT = 38;
    static constexpr int ROWS = 7;

    static HelpLayer* create(felt::Language language);
    bool init(felt::Language language);

    void onButtonClicked(const int& tag) override;
    // The back key closes it at once (the scene removes it).
    bool closePopup() override { return false; }

    // The panel the picture, texts and button lie on, and the picture's node (tests).
    felt::Node* getPanel() const { return panel_; }
    felt::Node* getPicture() const { return picture_; }

protected:
    HelpLayer() = default;

private:
    using PopupLayer::init;
    // The pyramid, the stock and the waste as boxes under a node of the picture's size.
    static felt::Node* createPicture();

    felt::Node* panel_ = nullptr;    // child
    felt::Node* picture_ = nullptr;  // child of the panel
};
