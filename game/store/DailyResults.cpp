/*
 * Remembers how each day's deal went and works out streaks from it. Loading filters the file down
 * to entries that read as days and fills a map sorted by day number; recording changes that map,
 * trims it and writes the whole file again. Streaks are found by walking neighbouring day numbers,
 * so a missing day breaks a run just as an unwon one does. When loading finds the file not
 * writable, write() refuses and changes stay in memory.
 */
#include "store/DailyResults.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "felt/io/FileService.h"
#include "felt/io/Plist.h"

using felt::Variant;
using felt::VariantMap;

namespace {

// The file is small: 400 days of two entries.
constexpr std::size_t kMaxFileBytes = 1u << 20;

std::string filePath() { return felt::FileService::shared().getWritablePath() + DailyResults::FILE_NAME; }

bool isNumber(const Variant& v) {
    return v.getType() == Variant::Type::FLOAT || v.getType() == Variant::Type::INTEGER;
}

// One day's entry as read: a map with a boolean "won" and, when won, a time of seconds >= 0.
std::optional<DailyResults::Day> dayOf(const Variant& entry) {
    if (entry.getType() != Variant::Type::MAP) return std::nullopt;
    const VariantMap& map = entry.asValueMap();
    const auto won = map.find("won");
    if (won == map.end() || won->second.getType() != Variant::Type::BOOLEAN) return std::nullopt;
    DailyResults::Day day;
    day.won = won->second.asBool();
    // The time of an unwon day is ignored, whatever it is, and seconds stays 0.
    if (day.won) {
        const auto time = map.find("time");
        if (time == map.end() || !isNumber(time->second)) return std::nullopt;
        day.seconds = time->second.asFloat();
        if (!std::isfinite(day.seconds) || day.seconds < 0) return std::nullopt;
    }
    return day;
}

}  // namespace

DailyResults* DailyResults::getInstance() {
    static DailyResults* instance = [] {
        auto* results = new DailyResults();  // lives until the process ends
        results->loadData();
        return results;
    }();
    return instance;
}

void DailyResults::loadData() {
    days_.clear();
    bestStreak_ = 0;
    const felt::FileService::StoreFile file = felt::FileService::loadStoreFile(
        filePath(), kMaxFileBytes, "results of the deals of the day", [](std::string_view bytes, VariantMap& values) {
            // Every day that reads as a day is taken; anything else makes the file damaged.
            bool whole = felt::plist::parse(bytes, values);
            VariantMap days;
            const auto it = values.find(DAYS_KEY);
            if (it != values.end() && it->second.getType() == Variant::Type::MAP) {
                for (const auto& [key, entry] : it->second.asValueMap()) {
                    // A bad entry is dropped alone and its neighbours stay, but the file is then
                    // reported as not whole.
                    if (CalendarDay::parse(key) && dayOf(entry)) days[key] = entry;
                    else whole = false;
                }
            } else if (it != values.end() || !values.empty()) {
                // A document with no entries at all is still whole; one with other entries but no
                // map of days is not.
                whole = false;
            }
            const auto best = values.find(BEST_STREAK_KEY);
            const bool bestUsable = best != values.end() && best->second.getType() == Variant::Type::INTEGER;
            if (best != values.end() && !bestUsable) whole = false;
            VariantMap kept;
            if (!days.empty() || it != values.end()) kept[DAYS_KEY] = std::move(days);
            if (bestUsable) kept[BEST_STREAK_KEY] = best->second;
            for (const auto& [key, value] : values)
                if (key != DAYS_KEY && key != BEST_STREAK_KEY) whole = false;
            values = std::move(kept);
            return whole;
        });
    leftAlone_ = !file.writable;
    // The callback kept only keys and entries that pass parse() and dayOf(), so both optionals
    // hold a value here; loosening its checks would break these dereferences.
    if (const auto it = file.values.find(DAYS_KEY); it != file.values.end()) {
        for (const auto& [key, entry] : it->second.asValueMap())
            days_[CalendarDay::parse(key)->dayNumber()] = *dayOf(entry);
    }
    if (const auto it = file.values.find(BEST_STREAK_KEY); it != file.values.end())
        bestStreak_ = std::max(0, it->second.asInt());
    // Trimming comes before the rewrite, so a new file holds no more than MAX_DAYS days.
    trim();
    if (file.rewrite) write();
}

void DailyResults::trim() {
    while (days_.size() > static_cast<std::size_t>(MAX_DAYS)) days_.erase(days_.begin());
}

bool DailyResults::recordWin(const CalendarDay& day, float seconds) {
    const float time = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    // Creates an unwon entry for a new day, whose 0 seconds must not count as a best time; hence
    // the test of won before min().
    Day& entry = days_[day.dayNumber()];
    entry.seconds = entry.won ? std::min(entry.seconds, time) : time;
    entry.won = true;
    // May erase the oldest day, even this one, so entry is not to be used after this.
    trim();
    // The streak through this day, which may lie in the past (a deal finished after midnight).
    int run = 0;
    // With days 10, 11, 13 and 14 won, a win on day 12 counts 12, 11, 10 here and 13, 14 below: a
    // run of 5.
    for (long long n = day.dayNumber();; --n) {
        const auto it = days_.find(n);
        if (it == days_.end() || !it->second.won) break;
        ++run;
    }
    for (long long n = day.dayNumber() + 1;; ++n) {
        const auto it = days_.find(n);
        if (it == days_.end() || !it->second.won) break;
        ++run;
    }
    bestStreak_ = std::max(bestStreak_, run);
    return write();
}

bool DailyResults::recordPlayed(const CalendarDay& day) {
    // A day already held, won or played, stays as it is and nothing is written.
    if (days_.count(day.dayNumber())) return !leftAlone_;
    days_[day.dayNumber()] = Day{};
    trim();
    return write();
}

void DailyResults::reset() {
    days_.clear();
    bestStreak_ = 0;
    write();
}

std::optional<DailyResults::Day> DailyResults::result(const CalendarDay& day) const {
    const auto it = days_.find(day.dayNumber());
    if (it == days_.end()) return std::nullopt;
    return it->second;
}

int DailyResults::streak(const CalendarDay& today) const {
    long long n = today.dayNumber();
    const auto won = [this](long long number) {
        const auto it = days_.find(number);
        return it != days_.end() && it->second.won;
    };
    // Steps back once at most: with today unwon, the two days before it won and the third not, the
    // streak is 2; with yesterday unwon too it is 0.
    if (!won(n)) --n;  // today's deal may still be won
    int run = 0;
    while (won(n)) ++run, --n;
    return run;
}

int DailyResults::bestStreak() const {
    // The stored best, or a longer run among the days held (a file written by hand, or one whose best
    // was lost with a damaged entry).
    int best = bestStreak_, run = 0;
    long long previous = 0;
    for (const auto& [number, day] : days_) {
        // A gap in the numbers restarts the run at 1 and an unwon day sets it to 0: wins on days
        // 5, 6 and 8 give 1, 2, 1.
        run = day.won ? (run > 0 && number == previous + 1 ? run + 1 : 1) : 0;
        previous = number;
        best = std::max(best, run);
    }
    return best;
}

// Counts the days held, so wins trimmed away are no longer in it.
int DailyResults::daysWon() const {
    return static_cast<int>(std::count_if(days_.begin(), days_.end(), [](const auto& d) { return d.second.won; }));
}

bool DailyResults::write() {
    if (leftAlone_) return false;  // not ours to replace
    VariantMap days;
    for (const auto& [number, day] : days_) {
        VariantMap entry{{"won", Variant(day.won)}};
        if (day.won) entry["time"] = Variant(day.seconds);
        days[CalendarDay::fromDayNumber(number).text()] = std::move(entry);
    }
    VariantMap map{{DAYS_KEY, std::move(days)}, {BEST_STREAK_KEY, Variant(bestStreak_)}};
    return felt::FileService::shared().writeVariantMap(map, filePath());
}
