/*
 * Keeps a bounded list of finished games in memory and mirrors it to a property list file after
 * each change. Loading filters the entries inside the parse callback, so the list is filled only
 * from entries that gameOf accepts. Recording and resetting change the list first and then write
 * it whole. When loading finds the file not writable, write refuses from then on while the list in
 * memory goes on changing. The win times are worked out from the list at each call.
 */
#include "store/RecentGames.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "felt/io/FileService.h"
#include "felt/io/Plist.h"

using felt::Variant;
using felt::VariantList;
using felt::VariantMap;

namespace {

constexpr std::size_t kMaxFileBytes = 256u << 10;

std::string filePath() { return felt::FileService::shared().getWritablePath() + RecentGames::FILE_NAME; }

// NaN, infinity and negative times become 0, so a recorded game passes the checks of gameOf when
// it is loaded again.
float cleanTime(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

std::optional<RecentGames::Game> gameOf(const Variant& entry) {
    if (entry.getType() != Variant::Type::MAP) return std::nullopt;
    const VariantMap& map = entry.asValueMap();
    const auto won = map.find("won");
    const auto time = map.find("time");
    if (won == map.end() || won->second.getType() != Variant::Type::BOOLEAN || time == map.end()) return std::nullopt;
    if (time->second.getType() != Variant::Type::FLOAT && time->second.getType() != Variant::Type::INTEGER)
        return std::nullopt;
    const float seconds = time->second.asFloat();
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return RecentGames::Game{won->second.asBool(), seconds};
}

}  // namespace

RecentGames* RecentGames::getInstance() {
    static RecentGames* instance = [] {
        auto* games = new RecentGames();  // lives until the process ends
        games->loadData();
        return games;
    }();
    return instance;
}

void RecentGames::loadData() {
    games_.clear();
    const felt::FileService::StoreFile file = felt::FileService::loadStoreFile(
        filePath(), kMaxFileBytes, "last games", [](std::string_view bytes, VariantMap& values) {
            // `whole` turns false when the parse fails or anything has to be dropped; the entries
            // that were understood are kept either way.
            bool whole = felt::plist::parse(bytes, values);
            VariantList kept;
            const auto it = values.find(GAMES_KEY);
            if (it != values.end() && it->second.getType() == Variant::Type::LIST) {
                for (const Variant& entry : it->second.asValueVector()) {
                    if (gameOf(entry)) kept.push_back(entry);
                    else whole = false;
                }
            } else if (it != values.end()) {
                whole = false;
            }
            for (const auto& [key, value] : values)
                if (key != GAMES_KEY) whole = false;
            // Must be asked before clear(), which invalidates `it`; `kept` holds copies for the
            // same reason.
            const bool had = it != values.end();
            values.clear();
            if (had) values[GAMES_KEY] = std::move(kept);
            return whole;
        });
    leftAlone_ = !file.writable;
    // The dereference needs no test, because the callback has let through only entries that gameOf
    // accepts.
    if (const auto it = file.values.find(GAMES_KEY); it != file.values.end())
        for (const Variant& entry : it->second.asValueVector()) games_.push_back(*gameOf(entry));
    // The newest games are at the end, so the surplus goes from the front: of 53 entries the first
    // 3 are dropped.
    if (games_.size() > static_cast<std::size_t>(MAX_GAMES))
        games_.erase(games_.begin(), games_.end() - MAX_GAMES);
    // Comes after the trimming, so that the file receives the list as it is now held.
    if (file.rewrite) write();
}

bool RecentGames::record(bool won, float seconds) {
    games_.push_back(Game{won, cleanTime(seconds)});
    if (games_.size() > static_cast<std::size_t>(MAX_GAMES)) games_.erase(games_.begin());
    return write();
}

void RecentGames::reset() {
    games_.clear();
    write();
}

std::optional<float> RecentGames::bestWinTime() const {
    std::optional<float> best;
    for (const Game& game : games_)
        if (game.won && (!best || game.seconds < *best)) best = game.seconds;
    return best;
}

// Lost games count neither in the sum nor in the divisor: wins of 60 and 91 seconds and a loss of
// 10 give 75.5.
std::optional<float> RecentGames::averageWinTime() const {
    double sum = 0;
    int count = 0;
    for (const Game& game : games_)
        if (game.won) sum += game.seconds, ++count;
    if (count == 0) return std::nullopt;
    return static_cast<float>(sum / count);
}

bool RecentGames::write() const {
    if (leftAlone_) return false;
    VariantList list;
    list.reserve(games_.size());
    for (const Game& game : games_)
        list.emplace_back(VariantMap{{"won", Variant(game.won)}, {"time", Variant(game.seconds)}});
    return felt::FileService::shared().writeVariantMap(VariantMap{{GAMES_KEY, std::move(list)}}, filePath());
}
