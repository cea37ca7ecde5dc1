// The check of a saved game before anything of it is applied. The file comes from the disk and may
// be damaged, truncated or hostile: a file that fails any check is a failed restore (a clean new
// deal), so a bad record can never reach the table or, later, Undo. Every file the game writes passes.
#pragma once

#include <string>

#include "cards/Card.h"

namespace SavedGame {

// True when `map` is a complete, consistent saved game: every required key with its kind, cards in
// range and each of the 52 at most once, rows of the right sizes, "active" naming uncovered cards on
// the table, the stock's entries, cursor and shown cards as play leaves them, and at most 5000
// well-formed moves that Undo takes back one by one, each card to its place and the stock as play
// leaves it.
// `reason`, when given, receives a short description of the first failed check.
bool isValid(const VariantMap& map, std::string* reason = nullptr);

}  // namespace SavedGame
