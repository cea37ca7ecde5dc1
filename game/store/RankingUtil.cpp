/*
 * Keeps the best times in a short list, shortest first, and turns them into text for display.
 * placeOf() finds where a time belongs, and saveData() inserts it there, cuts the list and writes
 * the file; setTime() and recordTime() differ in what they do when that write fails. The file is
 * read when the single instance is made.
 */
#include "store/RankingUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "felt/io/FileService.h"
#include "felt/io/Plist.h"
#include "ui/Captions.h"

using felt::Variant;
using felt::VariantList;
using felt::VariantMap;

const char* const MAP_KEY = "ranking";

namespace {

const char* const kFileName = "ranking";

bool isNumber(const Variant& v) {
    return v.getType() == Variant::Type::FLOAT || v.getType() == Variant::Type::INTEGER;
}

}  // namespace

RankingUtil* RankingUtil::getInstance() {
    static RankingUtil* instance = [] {
        auto* util = new RankingUtil();  // lives until the process ends
        util->loadData();
        return util;
    }();
    return instance;
}

RankingUtil::RankingUtil() {
    ranking.reserve(MAX_RANKS);
}

std::string RankingUtil::filePath() {
    return felt::FileService::shared().getWritablePath() + kFileName;
}

void RankingUtil::loadData() {
    ranking.clear();
    const felt::FileService::StoreFile file = felt::FileService::loadStoreFile(
        filePath(), felt::plist::kMaxDocumentBytes, "best times", [](std::string_view bytes, VariantMap& values) {
            // Only a list of numbers is taken, and only from a document read whole or whose other
            // entries alone could not be read.
            const bool whole = felt::plist::parse(bytes, values);
            const auto it = values.find(MAP_KEY);
            // One entry that is not a number makes the whole list unusable; no part of it is kept.
            const bool usable = it != values.end() && it->second.getType() == Variant::Type::LIST &&
                                std::all_of(it->second.asValueVector().begin(), it->second.asValueVector().end(),
                                            isNumber);
            if (!usable) {
                values.clear();
                return false;
            }
            // The list is moved out before values is replaced, as the iterator points into values
            // and is invalid afterwards.
            VariantMap times{{MAP_KEY, std::move(it->second)}};
            values = std::move(times);
            return whole;
        });
    leftAlone = !file.writable;
    // Taken in the file's order and length, neither sorted nor cut here.
    if (const auto it = file.values.find(MAP_KEY); it != file.values.end()) ranking = it->second.asValueVector();
    if (file.rewrite) write();  // the times read from a damaged file, which is now aside
}

int RankingUtil::placeOf(float time) const {
    // Equal times keep their order, the new one going behind: in 40, 50, 60 a time of 50 gets
    // index 2.
    int index = 0;
    const int count = static_cast<int>(ranking.size());
    while (index < count && !(ranking[index].asFloat() > time)) ++index;
    // Also when a longer list read from the file has better times in its first five places: the time
    // would be inserted and cut away at once.
    return index >= MAX_RANKS ? -1 : index;
}

// The time stays in memory even when the file could not be written, whereas recordTime() takes it
// back.
int RankingUtil::setTime(const float& time) {
    const int index = placeOf(time);
    if (index >= 0) saveData(ranking, time, index);
    return index;
}

int RankingUtil::recordTime(const float& time, bool& saved) {
    // Stays true for a time that earns no place, so -1 with saved false means a failed write.
    saved = true;
    const int index = placeOf(time);
    if (index < 0) return -1;
    // Copied first because saveData() may cut the last time away, which erasing the new one would
    // not bring back.
    VariantList before = ranking;
    saveData(ranking, time, index);
    if (lastWriteSaved) return index;
    ranking = std::move(before);
    saved = false;
    return -1;
}

// write() stores the member ranking, whatever list is given, so callers pass ranking itself. The
// cut comes before the write to keep the file to MAX_RANKS times.
void RankingUtil::saveData(VariantList& list, const float& time, const int& index) {
    const int at = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, Variant(time));
    if (list.size() > static_cast<std::size_t>(MAX_RANKS)) list.resize(MAX_RANKS);
    lastWriteSaved = write();
}

void RankingUtil::reset() {
    ranking.clear();
    write();
}

bool RankingUtil::write() const {
    if (leftAlone) return false;  // not ours to replace
    VariantMap map;
    map[MAP_KEY] = ranking;
    return felt::FileService::shared().writeVariantMap(map, filePath());
}

std::string RankingUtil::getDataStr(const felt::Language& language, const int& index,
                                    const bool& withRank) const {
    // index counts from 0 and the rank from 1; a place with no time gets the NO_TIME caption.
    const bool stored = index >= 0 && index < static_cast<int>(ranking.size());
    const std::string time = stored ? getTimeStr(ranking[index].asFloat())
                                    : caption(Caption::NO_TIME, language == felt::Language::JAPANESE);
    if (!withRank) return time;
    return getRankingStr(language, index + 1) + "  " + time;
}

std::string RankingUtil::getRankingStr(const felt::Language& language, const int& rank) {
    static constexpr Caption kRanks[] = {Caption::RANK_1, Caption::RANK_2, Caption::RANK_3, Caption::RANK_4,
                                         Caption::RANK_5};
    const bool japanese = language == felt::Language::JAPANESE;
    // Must come before kRanks is indexed, since rank 0 would read in front of it.
    if (rank < 1 || rank > MAX_RANKS) return caption(Caption::RANK_UNSUPPORTED, japanese);
    return caption(kRanks[rank - 1], japanese);
}

std::string RankingUtil::getTimeStr(const float& time) {
    // In doubles, so that huge times neither overflow an int nor lose the minutes.
    const double seconds = std::trunc(static_cast<double>(time));
    int mm = 0, ss = 0;
    if (std::isfinite(seconds) && seconds > 0) {
        // Whole hours drop out: 3725 seconds are 62 minutes and 5 seconds, shown as 02:05. Both
        // fields stay below 60, so the text is five characters long.
        mm = static_cast<int>(std::fmod(std::trunc(seconds / 60.0), 60.0));
        ss = static_cast<int>(std::fmod(seconds, 60.0));
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", mm, ss);
    return text;
}
