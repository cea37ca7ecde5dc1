// The switches of the extras that change how the game plays: dealing only winnable shuffles, and the
// notice when the game can no longer be won. Both are off until the player turns them on in the
// settings dialog; off, the game plays exactly as without them. Game thread only.
#pragma once

namespace felt {
class KeyValueStore;
}

class ExtraSettings {
public:
    // Booleans, default false.
    static constexpr const char* WINNABLE_ONLY_KEY = "winnableOnlyKey";
    static constexpr const char* WARN_UNWINNABLE_KEY = "warnUnwinnableKey";

    ExtraSettings() = delete;

    static bool isWinnableOnly(felt::KeyValueStore* store = nullptr);
    static bool isWarnUnwinnable(felt::KeyValueStore* store = nullptr);
};
