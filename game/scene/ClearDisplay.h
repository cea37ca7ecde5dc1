// The clear display of a won game: a veil over the table on which the pyramid's 28 cards fall under
// gravity from above the window, bouncing on a floor over the menu bar between walls just outside the
// window's sides, with the panel of the time and the five best times dropped in above them (or, when
// the clock is hidden, the picture without a time).
//
// A node of the table layer like any other: made by the scene when a game is won (or a won game is
// resumed) and owned by the scene graph. The falling cards need the physics world of the scene the
// display runs in. Game thread only.
#pragma once

#include <vector>

#include "cards/Card.h"
#include "felt/core/Application.h"
#include "scene/VeilLayer.h"

class ClearDisplay : public VeilLayer {
public:
    // `deal`: the 52 cards in deal order, whose first 28 fall; `rankIndex`: the row of the best times
    // drawn in red (-1: none); the time in seconds.
    static ClearDisplay* create(const std::vector<Card>& deal, bool showTime, float time, int rankIndex,
                                felt::Language language);

    // Drops the pyramid's cards onto `layer` after `delay` seconds, or at once.
    static void dropCardsAfter(felt::Node* layer, const std::vector<Card>& deal, float delay);
    static void dropCards(felt::Node* layer, const std::vector<Card>& deal);

private:
    bool init(const std::vector<Card>& deal, bool showTime, float time, int rankIndex,
              felt::Language language);
    void addTimePanel(float time, int rankIndex, felt::Language language);
    // Moves `node` from above the window to its centre with a bounce.
    static void dropIn(felt::Node* node);
};
