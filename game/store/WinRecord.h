// A won game recorded in one call: the games won ("clearCntKey"), the streak and winning times of
// WinStatistics (all in the settings store) and, when the clock is shown, the clear time among the
// best times (RankingUtil). The two files hold the win together or not at all:
// - the settings go first, in one write; when it fails the win is taken back from the settings in
//   memory and the best times are not touched;
// - then the best times; when their write fails the time is not kept, and the win is taken back from
//   the settings, whose file is written again without it.
// A store whose file could not be read at all (isFileLeftAlone) writes nothing in this process: it
// keeps the win in memory, and the other store records it as usual.
//
// Game thread only.
#pragma once

class RankingUtil;

namespace felt {
class KeyValueStore;
}

class WinRecord {
public:
    struct Result {
        int rank = -1;       // the 0-based place the time took among the best times, or -1
        bool saved = false;  // the win is on the disk in every file that records it
    };

    WinRecord() = delete;

    // `seconds`: the game's clock. `rankTime`: whether the time goes to the best times (the clock is
    // shown). The stores default to the shared ones. Not for a game restored already won.
    static Result record(float seconds, bool rankTime, felt::KeyValueStore* store = nullptr,
                         RankingUtil* ranking = nullptr);
};
