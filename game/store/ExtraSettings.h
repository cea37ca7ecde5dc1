// The switches of the extras that change how the game plays: dealing only winnable shuffles, the
// notice when the game can no longer be won, hints that lead to a win and the deal of the day in the
// New dialog. Each is off until the player turns it on in the settings dialog; off, the game plays
// exactly as without it. Game thread only.
#pragma once

namespace felt {
class KeyValueStore;
}

class ExtraSettings {
public:
    // Booleans, default false.
    static constexpr const char* WINNABLE_ONLY_KEY = "winnableOnlyKey";
    static constexpr const char* WARN_UNWINNABLE_KEY = "warnUnwinnableKey";
    // Hint shows the first move of a winning line while the game can be won.
    static constexpr const char* WINNING_HINTS_KEY = "winningHintsKey";
    // Deal of the day: the New dialog offers the day's deal.
    static constexpr const char* DAILY_DEAL_KEY = "dailyDealKey";

    ExtraSettings() = delete;

    static bool isWinnableOnly(felt::KeyValueStore* store = nullptr);
    static bool isWarnUnwinnable(felt::KeyValueStore* store = nullptr);
    static bool isWinningHints(felt::KeyValueStore* store = nullptr);
    // Deal of the day
    static bool isDailyDeal(felt::KeyValueStore* store = nullptr);
};
