// The saved game's file, "cards" in the writable directory: the one place that knows its path and
// how it is read, replaced, removed and set aside. What goes into it is the scene's (MainScene::
// saveCardsInfo and restoreGame); the check of what comes out is SavedGame::isValid.
//
// Every write replaces the whole file atomically (a temporary file renamed over it), so a kill at any
// instant leaves the old or the new game. Game thread only.
#pragma once

#include <string>

#include "felt/base/Variant.h"

class SavedGameFile {
public:
    SavedGameFile() = delete;

    // The full path of the file.
    static std::string path();
    static bool exists();
    // The map the file holds; an empty map when it is missing or cannot be read.
    static felt::VariantMap read();
    // Replaces the file with `map`; false when it could not be written (the old file stays whole).
    static bool write(const felt::VariantMap& map);
    // Removes the file (the game it held is won or replaced).
    static void remove();
    // Moves a file that could not be resumed out of the way of the next save, to "cards.damaged"
    // (replacing an older one); answers that path, or nothing when the file could only be removed.
    static std::string setAside();
};
