#include "scene/UndoReplay.h"

#include <vector>

#include "cards/CardSprite.h"
#include "felt/action/Actions.h"
#include "history/Command.h"
#include "stock/Deck.h"
#include "tableau/Pyramid.h"

namespace {

constexpr float kFade = 0.35f;  // seconds; the fade-in of the cards an undo puts back

// A sprite faded in over `seconds` from fully transparent.
void fadeIn(felt::Node* node, float seconds) {
    node->setOpacity(0);
    node->runAction(felt::FadeIn::create(seconds));
}

// A new sprite for a card that an undo puts back on the table or the waste, where cards lie face
// up. The record may hold a card caught in the middle of its turn-over (a draw's flip still ends
// while the next touch is already taken), which must not stay half turned for good.
CardSprite* restoredCard(Card card) {
    card.status = Card::OPENED;
    return CardSprite::create(card);
}

}  // namespace

void UndoReplay::replay(const Command& command, float speed) {
    switch (command.getType()) {
        case Command::DRAW_CARD:
            undoDraw(command, speed);
            return;
        case Command::BACK_ALL_CARDS:
            deck_.undoAllCards(speed, command.getFromX() == Command::DECK_CARD_POS);
            CardSprite::playSE();
            return;
        case Command::REMOVE_CARDS:
            break;
    }

    const int fromX = command.getFromX(), fromY = command.getFromY();
    const int toX = command.getToX(), toY = command.getToY();
    if ((fromX == Command::DECK_CARD_POS && toX == Command::DECK_CARD2_POS) ||
        (fromX == Command::DECK_CARD2_POS && toX == Command::DECK_CARD_POS)) {
        undoWastePair(command, speed, kFade);
        return;
    }

    // One card back to its place: the top waste card waits for the stock's callback (it replaces
    // the card drawn after the play), the second waste card and the pyramid's cards do not.
    std::vector<CardSprite*> restored;
    auto putBack = [&](int x, int y, const Card& card) {
        CardSprite* sprite = restoredCard(card);
        if (x == Command::DECK_CARD_POS) {
            awaitingStock_ = true;
            deck_.undo(speed, sprite, true);
            if (deck_.getCard1() != sprite) awaitingStock_ = false;  // not placed: no callback will come
        } else if (x == Command::DECK_CARD2_POS) {
            deck_.undo(speed, sprite, false);
        } else {
            pyramid_.undo(sprite, x, y);
        }
        restored.push_back(sprite);
    };
    putBack(fromX, fromY, command.getFromCard());
    if (toX != Command::NO_CARD_POS) putBack(toX, toY, command.getToCard());

    // Only cards that are back on the table fade in: an action on a card left off it would wait for ever.
    for (CardSprite* sprite : restored)
        if (sprite && sprite->getParent()) fadeIn(sprite, kFade);
}

void UndoReplay::undoDraw(const Command& command, float speed) {
    // Only a draw taken back while a waste card is shown animates and calls back; a record that the
    // stock cannot take back (from a damaged saved game) changes at most the cursor, and nothing may
    // wait for it then.
    const int remain = deck_.getRemain();
    const bool shown = deck_.getCard1() || deck_.getCard2();
    awaitingStock_ = true;
    deck_.undoDrawCard(speed, command.getFromCard());
    if (deck_.getRemain() == remain || !shown) awaitingStock_ = false;
    CardSprite::playSE();
}

void UndoReplay::undoWastePair(const Command& command, float speed, float fade) {
    const bool fromIsTop = command.getFromX() == Command::DECK_CARD_POS;
    CardSprite* top = restoredCard(fromIsTop ? command.getFromCard() : command.getToCard());
    CardSprite* second = restoredCard(fromIsTop ? command.getToCard() : command.getFromCard());
    awaitingStock_ = true;
    deck_.undo(speed, top, second);
    if (deck_.getCard1() != top) awaitingStock_ = false;  // not placed: no callback will come
    for (CardSprite* sprite : {top, second})
        if (sprite && sprite->getParent()) fadeIn(sprite, fade);
}
