// The five best clear times, kept in the file "ranking" of the writable directory, and the texts of
// the clock, the clear display and the statistics dialog. One instance per process, game thread only.
//
// The list in memory is the master copy and every change rewrites the file whole, so a file that
// cannot be used is never replaced (felt::FileService::loadStoreFile): a damaged, oversized or
// foreign one is moved aside to "ranking.damaged" and the list starts empty; one that cannot be read
// at all (no permission, a FIFO, a looping link, ...) is left as it is, and the times of this run are
// kept in memory only.
#pragma once

#include <string>

#include "felt/base/Variant.h"
#include "felt/core/Application.h"

// Key of the list of times in the best-times file.
extern const char* const MAP_KEY;

class RankingUtil {
public:
    static constexpr int MAX_RANKS = 5;

    // The single instance (never null); the first call loads the file.
    static RankingUtil* getInstance();
    virtual ~RankingUtil() = default;

    // Reads the file again. A missing, unreadable or damaged file, or a list holding anything but
    // numbers, gives an empty list (a damaged one is moved aside, an unreadable one left alone, as
    // above); a longer list of numbers stays as read (cut at the next ranking).
    void loadData();

    // Ranks a clear time (seconds) among the stored ones, after equal older times. Answers the 0-based
    // place it took and rewrites the file, or -1 (nothing written) when five better or equal times
    // are held.
    int setTime(const float& time);
    // As setTime, all or nothing: when a time that ranks cannot be written (the write fails, or the file
    // is left alone) the list stays as it was and `saved` is false. `saved` is true when the file
    // holds the new list, and when nothing had to be written (the answer is -1).
    int recordTime(const float& time, bool& saved);
    // Inserts `time` into `list` at `index` (clamped to the list), cuts it to five and writes the file
    // from `ranking` (callers pass `ranking` itself). A failed write is silent: memory stays right.
    void saveData(felt::VariantList& list, const float& time, const int& index);

    // Whether the file could not be read at all and is left as it is (the list lives in memory only).
    bool isFileLeftAlone() const { return leftAlone; }

    // One line of the best-times list: the time at `index` or "--:--", after the rank label and two
    // spaces when `withRank`.
    std::string getDataStr(const felt::Language& language, const int& index, const bool& withRank) const;
    // "1st" ... "5th" ("1位" ... in Japanese) for rank 1-5, else "Not supported num".
    static std::string getRankingStr(const felt::Language& language, const int& rank);
    // Seconds as "mm:ss", truncated to whole seconds; hours are dropped (3725 s -> "02:05"). Negative,
    // infinite and NaN times read as "00:00".
    static std::string getTimeStr(const float& time);

    // Forgets every time and writes the file with an empty list.
    void reset();

    const felt::VariantList& getRanking() const { return ranking; }

private:
    RankingUtil();
    static std::string filePath();
    int placeOf(float time) const;  // the 0-based place `time` would take, or -1
    bool write() const;  // answers whether the file now holds `ranking`

    felt::VariantList ranking;
    bool leftAlone = false;
    bool lastWriteSaved = true;
};
