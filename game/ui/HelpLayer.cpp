#include "ui/HelpLayer.h"

#include <new>

#include "felt/core/Director.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "felt/ui/Layout.h"
#include "ui/Captions.h"

using felt::Color4B;
using felt::Size;

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr Size kPanelSize{600, 750};
constexpr float kMargin = 40;  // points between the panel's edge and its texts
constexpr float kTitleFontSize = 36;
constexpr float kTextFontSize = 20;
constexpr float kKeysFontSize = 17;
constexpr float kRankFontSize = 16;
constexpr int kButtonFontSize = 36;
constexpr Color4B kTitleColour{60, 60, 60, 255};
constexpr Color4B kTextColour{70, 70, 70, 255};
constexpr Color4B kKeysColour{120, 120, 120, 255};
// The picture: a green table, white open cards over grey covered ones, a blue stock.
constexpr Color4B kTableColour{30, 110, 70, 255};
constexpr Color4B kEdgeColour{40, 40, 40, 255};
constexpr Color4B kOpenColour{255, 255, 255, 255};
constexpr Color4B kCoveredColour{190, 190, 190, 255};
constexpr Color4B kStockColour{50, 90, 170, 255};
constexpr Color4B kPairColour{179, 229, 252, 255};  // the tint of a chosen card on the table
constexpr Color4B kBlackRank{30, 30, 30, 255};
constexpr Color4B kRedRank{200, 30, 40, 255};
constexpr float kColumnStep = HelpLayer::CARD_WIDTH + 4;  // a row's cards side by side
constexpr float kRowStep = HelpLayer::CARD_HEIGHT / 2;     // a row lies half over the one above
constexpr float kPad = 10;                                 // the table around the cards
constexpr float kEdge = 1.5f;                              // a card's dark border

felt::Label* label(const std::string& text, float size, const Color4B& colour, float width = 0) {
    felt::Label* label = felt::Label::createWithTTF(text, kFont, size);
    if (!label) return nullptr;
    label->setTextColor(colour);
    if (width > 0) {
        label->setDimensions(width, 0);
        label->setHorizontalAlignment(felt::TextHAlignment::LEFT);
    }
    label->getContentSize();  // lays the glyphs out before the first draw
    return label;
}

// A card of the picture with its lower left corner at (x, y) of `parent`; an open one shows its
// rank ("" for none).
void addCard(felt::Node* parent, float x, float y, const Color4B& face, const char* rank = "",
             bool red = false) {
    felt::ColorLayer* edge = felt::ColorLayer::create(kEdgeColour, HelpLayer::CARD_WIDTH, HelpLayer::CARD_HEIGHT);
    felt::ColorLayer* inside =
        felt::ColorLayer::create(face, HelpLayer::CARD_WIDTH - 2 * kEdge, HelpLayer::CARD_HEIGHT - 2 * kEdge);
    if (!edge || !inside) return;
    edge->setPosition(x, y);
    inside->setPosition(kEdge, kEdge);
    edge->addChild(inside);
    if (*rank)
        if (felt::Label* letter = label(rank, kRankFontSize, red ? kRedRank : kBlackRank)) {
            letter->setPosition(HelpLayer::CARD_WIDTH / 2, HelpLayer::CARD_HEIGHT / 2);
            edge->addChild(letter);
        }
    parent->addChild(edge);
}

}  // namespace

HelpLayer* HelpLayer::create(felt::Language language) {
    return felt::createAutoreleased(new (std::nothrow) HelpLayer, language);
}

felt::Node* HelpLayer::createPicture() {
    const float pyramidWidth = ROWS * kColumnStep - (kColumnStep - CARD_WIDTH);
    const float pyramidHeight = (ROWS - 1) * kRowStep + CARD_HEIGHT;
    const Size size{pyramidWidth + 2 * kPad, pyramidHeight + CARD_HEIGHT + 3 * kPad};
    felt::ColorLayer* table = felt::ColorLayer::create(kTableColour, size.width, size.height);
    if (!table) return nullptr;
    // Rows from the apex down: each lies over the one above, so the bottom row, drawn last, is open.
    // Its 6 and 7 make 13 and are picked out as the table tints a chosen pair.
    struct Open {
        const char* rank;
        bool red;
    };
    const Open bottom[ROWS] = {{"A", false}, {"4", true}, {"K", false}, {"6", true},
                               {"7", false}, {"Q", true}, {"9", false}};
    for (int row = 0; row < ROWS; ++row) {
        const float rowWidth = (row + 1) * kColumnStep - (kColumnStep - CARD_WIDTH);
        const float left = (size.width - rowWidth) / 2;
        const float y = size.height - kPad - row * kRowStep - CARD_HEIGHT;
        for (int i = 0; i <= row; ++i) {
            if (row < ROWS - 1) {
                addCard(table, left + i * kColumnStep, y, kCoveredColour);
                continue;
            }
            const bool pair = i == 3 || i == 4;
            addCard(table, left + i * kColumnStep, y, pair ? kPairColour : kOpenColour, bottom[i].rank, bottom[i].red);
        }
    }
    // Under it the stock and its two shown waste cards.
    const float centre = size.width / 2;
    addCard(table, centre - 1.5f * kColumnStep - CARD_WIDTH / 2, kPad, kStockColour);
    addCard(table, centre - CARD_WIDTH / 2, kPad, kOpenColour, "2", true);
    addCard(table, centre + kColumnStep * 0.6f - CARD_WIDTH / 2, kPad, kOpenColour, "J", false);
    return table;
}

bool HelpLayer::init(felt::Language language) {
    if (!PopupLayer::init()) return false;
    const bool japanese = language == felt::Language::JAPANESE;
    const Size win = felt::Director::getInstance()->getWinSize();

    felt::ui::Layout* panel = felt::ui::Layout::create();
    if (!panel) return false;
    panel->setBackGroundImage("ui/bg2.png");
    panel->setContentSize(kPanelSize);
    panel->setPosition((win.width - kPanelSize.width) / 2, (win.height - kPanelSize.height) / 2);
    addChild(panel);
    panel_ = panel;

    float top = kPanelSize.height - 24;
    if (felt::Label* title = label(caption(Caption::HELP_TITLE, japanese), kTitleFontSize, kTitleColour)) {
        title->setPosition(kPanelSize.width / 2, top - title->getContentSize().height / 2);
        panel->addChild(title);
        top -= title->getContentSize().height + 10;
    }
    if ((picture_ = createPicture())) {
        const Size size = picture_->getContentSize();
        picture_->setPosition((kPanelSize.width - size.width) / 2, top - size.height);
        panel->addChild(picture_);
        top -= size.height + 20;
    }
    const float textWidth = kPanelSize.width - 2 * kMargin;
    if (felt::Label* rules = label(caption(Caption::HELP_RULES, japanese), kTextFontSize, kTextColour, textWidth)) {
        rules->setPosition(kPanelSize.width / 2, top - rules->getContentSize().height / 2);
        panel->addChild(rules);
        top -= rules->getContentSize().height + 16;
    }
    if (felt::Label* keys = label(caption(Caption::HELP_KEYS, japanese), kKeysFontSize, kKeysColour, textWidth)) {
        keys->setPosition(kPanelSize.width / 2, top - keys->getContentSize().height / 2);
        panel->addChild(keys);
    }
    if (felt::ui::Button* close = createButton(CLOSE_TAG, caption(Caption::CLOSE, japanese), kButtonFontSize)) {
        close->setPosition(kPanelSize.width / 2, 45);
        panel->addChild(close);
    }
    return true;
}

void HelpLayer::onButtonClicked(const int& tag) {
    if (tag == CLOSE_TAG) removeFromParentAndCleanup(true);
}
