#include "store/RankingUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "felt/io/FileService.h"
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
    const VariantMap map = felt::FileService::shared().readVariantMap(filePath());
    auto it = map.find(MAP_KEY);
    if (it == map.end() || it->second.getType() != Variant::Type::LIST) return;
    const VariantList& list = it->second.asValueVector();
    if (!std::all_of(list.begin(), list.end(), isNumber)) return;
    ranking = list;
}

int RankingUtil::setTime(const float& time) {
    int index = 0;
    const int count = static_cast<int>(ranking.size());
    while (index < count && !(ranking[index].asFloat() > time)) ++index;
    // Also when a longer list read from the file has better times in its first five places: the time
    // would be inserted and cut away at once.
    if (index >= MAX_RANKS) return -1;
    saveData(ranking, time, index);
    return index;
}

void RankingUtil::saveData(VariantList& list, const float& time, const int& index) {
    const int at = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, Variant(time));
    if (list.size() > static_cast<std::size_t>(MAX_RANKS)) list.resize(MAX_RANKS);
    write();
}

void RankingUtil::reset() {
    ranking.clear();
    write();
}

void RankingUtil::write() const {
    VariantMap map;
    map[MAP_KEY] = ranking;
    felt::FileService::shared().writeVariantMap(map, filePath());
}

std::string RankingUtil::getDataStr(const felt::Language& language, const int& index,
                                    const bool& withRank) const {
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
    if (rank < 1 || rank > MAX_RANKS) return caption(Caption::RANK_UNSUPPORTED, japanese);
    return caption(kRanks[rank - 1], japanese);
}

std::string RankingUtil::getTimeStr(const float& time) {
    // In doubles, so that huge times neither overflow an int nor lose the minutes.
    const double seconds = std::trunc(static_cast<double>(time));
    int mm = 0, ss = 0;
    if (std::isfinite(seconds) && seconds > 0) {
        mm = static_cast<int>(std::fmod(std::trunc(seconds / 60.0), 60.0));
        ss = static_cast<int>(std::fmod(seconds, 60.0));
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", mm, ss);
    return text;
}
