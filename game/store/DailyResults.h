// The results of the deals of the day, one per calendar day, kept in the file "daily" of the writable
// directory: whether the day's deal was won and its best winning time, and the streak of days won in
// a row. A day's deal that was played and left unwon is kept as played. One instance per process,
// game thread only.
//
// As with the best times, the list in memory is the master copy and every change rewrites the file
// whole (atomically, felt::FileService::writeVariantMap); a damaged file is moved aside to
// "daily.damaged" and what could be read of it kept, one that cannot be read is left alone and the
// results of this run live in memory only. The file keeps the newest MAX_DAYS days; the best streak
// is kept beside them, so it outlives the days it counted.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "store/CalendarDay.h"

class DailyResults {
public:
    static constexpr int MAX_DAYS = 400;
    static constexpr const char* FILE_NAME = "daily";
    // Keys of the file: a map of "YYYY-MM-DD" to a map of "won" (boolean) and "time" (seconds, only
    // when won), and the best streak (an integer).
    static constexpr const char* DAYS_KEY = "days";
    static constexpr const char* BEST_STREAK_KEY = "bestStreak";

    struct Day {
        bool won = false;
        float seconds = 0;  // the best winning time, when won
    };

    // The single instance (never null); the first call loads the file.
    static DailyResults* getInstance();

    // Reads the file again (as a start of the game does).
    void loadData();

    // The deal of `day` was won in `seconds`: the day is won, its time the better of the two. Answers
    // whether the file now holds it.
    bool recordWin(const CalendarDay& day, float seconds);
    // The deal of `day` was left unwon after play began: kept as played unless already won.
    bool recordPlayed(const CalendarDay& day);
    // Forgets every day and the best streak.
    void reset();

    std::optional<Day> result(const CalendarDay& day) const;
    // Days won in a row up to `today`: ending today, or yesterday while today's deal is not yet won.
    int streak(const CalendarDay& today) const;
    // The best run of days won ever kept: at least the longest run among the days held.
    int bestStreak() const;
    int daysWon() const;

    bool isFileLeftAlone() const { return leftAlone_; }
    const std::map<long long, Day>& days() const { return days_; }

private:
    DailyResults() = default;
    bool write();  // answers whether the file now holds the days
    void trim();   // the newest MAX_DAYS days stay

    std::map<long long, Day> days_;  // by day number
    int bestStreak_ = 0;
    bool leftAlone_ = false;
};
