// What the solver's watcher reads of a game on the table: its deal, its recorded moves, and the
// position when the table is at rest. The game scene provides it; the solver knows nothing of scenes.
// Game thread only.
#pragma once

#include <optional>
#include <vector>

#include "cards/Card.h"
#include "history/History.h"
#include "solver/Position.h"

namespace solver {

class TableView {
public:
    virtual ~TableView() = default;
    // The 52 cards in deal order.
    virtual const std::vector<Card>& dealtCards() const = 0;
    virtual const History& recordedMoves() const = 0;
    // The position on the table; nothing while it is dealing or a move, draw or undo runs (the
    // bookkeeping is then half done).
    virtual std::optional<Position> restingPosition() const = 0;
    // A move, draw or undo is running.
    virtual bool isMoving() const = 0;
};

}  // namespace solver
