// Every text the program shows, in Japanese and English, in one table. Code asks for a caption by
// its id; the font subset is made from allCaptions(), so a caption that is not in the table would
// show missing glyphs. Captions.cpp depends on nothing else so that tools can compile it alone.
#pragma once

#include <span>

enum class Caption {
    // Top bar and clear display
    TIME_LABEL,          // "時間: " / "Time: " (top bar, before the clock)
    CLEAR_TIME_LABEL,    // "時間 " / "Time " (clear display, before the time)
    // Dead end and new-game choice
    NO_MORE_MOVES,
    RETRY,
    NEW_GAME,
    // Menu bar
    MENU_UNDO,
    MENU_HINT,
    MENU_NEW,
    MENU_THEMES,
    SETTINGS,            // menu bar button and settings dialog header
    // Settings dialog
    DISPLAY_TIME,
    SOUND,
    ENABLE,
    VOLUME,
    ANIMATION,
    CARD_FLIP,
    DURATION,
    PRIVACY_POLICY,
    LICENSES,
    STATISTICS,
    SHARE,
    SHARE_COPIED,        // desktop host: the share text is on the clipboard
    CLOSE,               // settings, theme and statistics dialogs
    // Theme dialog
    CARD_BACK,
    BACKGROUND,
    CARD_SIZE,
    SLIDER_WIDTH,
    SLIDER_HEIGHT,
    EFFECT,
    CARD_FACE,
    // Photo card back composer
    SAVING_IMAGE,
    IMAGE_SAVED,
    IMAGE_SAVE_FAILED,
    // Save-error notice
    CARD_BACK_SAVE_FAILED,
    CARD_BACK_SAVE_FAILED_OUT_OF_MEMORY,
    // No-way-back notice (the game can no longer be won)
    NO_WAY_BACK,
    NO_WAY_BACK_ONE_UNDO,
    NO_WAY_BACK_UNDOS,   // a printf format: the number of undos (%d, above 1)
    NO_WAY_BACK_FROM_DEAL,
    // Statistics dialog and best times
    RANK_1,
    RANK_2,
    RANK_3,
    RANK_4,
    RANK_5,
    RANK_UNSUPPORTED,
    TOTAL_GAMES,
    GAMES_WON,
    RESET,
    RESET_STATISTICS,
    NO_TIME,             // "--:--", a best-time place not yet taken
    AVERAGE_TIME,        // the average time of the games won
    STREAK,              // the current winning streak ...
    BEST_STREAK,         // ... and the best one, "Best 5"
    // Extras: winnable deals, the no-way-back warning, deal codes
    EXTRAS,              // settings dialog header of the rows below
    WINNABLE_ONLY,
    WARN_UNWINNABLE,
    COPY_DEAL_CODE,
    DEAL_CODE_COPIED,
    DEAL_CODE_NOT_COPIED,
    PASTED_DEAL_QUESTION,  // confirmation before a pasted deal code starts its deal
    BAD_DEAL_CODE,
    // Extras: hints that lead to a win, and the way back from a lost game
    WINNING_HINTS,
    TAKE_ME_BACK,        // the no-way-back notice's button
    // How to play (F1)
    HELP_TITLE,
    HELP_RULES,          // the rules, a paragraph a line
    HELP_KEYS,           // the keys of the desktop
    // Deal of the day and the chart of the last games
    DAILY_DEAL,          // the New dialog's choice of the day's deal
    DAILY_DEAL_SETTING,  // the settings' switch that offers it
    DAILY_STREAK,        // a printf format: the days won in a row (%d) and the best such run (%d)
    DAILY_TODAY,         // before today's winning time (or "--:--")
    CHART,               // statistics button: the chart page
    CHART_TITLE,         // the chart page's heading
    CHART_WON,           // legend of a won game's bar
    CHART_LOST,          // legend of a lost game's bar
    CHART_BEST,          // the best time's mark, before the time
    CHART_AVERAGE,       // the average's line, before the time
    CHART_NO_GAMES,      // the chart before any game ended
    BACK,                // the chart page's way back to the figures
    // Message dialogs
    CANCEL,
    OK,
};

struct CaptionText {
    Caption id;
    const char* japanese;  // UTF-8
    const char* english;
};

// The caption in Japanese when `japanese`, else in English. Never null.
const char* caption(Caption id, bool japanese);

// Every caption, in the order of the enumeration.
std::span<const CaptionText> allCaptions();

// Characters the program formats at run time besides the captions (the clock, counters and
// best-time lines): every printable ASCII character.
const char* formattedCharacters();
