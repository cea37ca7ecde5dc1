// Takes one recorded move back through the tableau and the stock, as Undo shows it: a draw goes back
// onto the stock, a recycle brings the waste back, and the cards of a removed pair (or King) come
// back to their places on the pyramid or the waste, fading in.
//
// The stock reports the end of its undo animations through the scene's stock callback; while one
// runs, `awaitingStock` (the scene's flag of a move in flight) is true, so no other command starts.
// A record the stock cannot take back (from a damaged saved game) changes at most the stock's cursor,
// and then nothing waits. Made for one undo on the game thread; the caller refreshes the stock area.
#pragma once

class Command;
class Deck;
class Pyramid;

class UndoReplay {
public:
    UndoReplay(Pyramid& pyramid, Deck& deck, bool& awaitingStock)
        : pyramid_(pyramid), deck_(deck), awaitingStock_(awaitingStock) {}

    // Takes `command` back with moves of `speed` seconds.
    void replay(const Command& command, float speed);
    // A recorded draw.
    void undoDraw(const Command& command, float speed);
    // A pair of both shown waste cards; the cards fade in over `fade` seconds.
    void undoWastePair(const Command& command, float speed, float fade);

private:
    Pyramid& pyramid_;
    Deck& deck_;
    bool& awaitingStock_;
};
