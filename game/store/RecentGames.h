// The last games played, for the statistics' chart: for each, whether it was won and its time on the
// clock, oldest first, at most MAX_GAMES. Kept in the file "recent" of the writable directory, one
// instance per process, game thread only.
//
// A game is added when it ends: won, or left unwon after play began (Retry, New Game, another deal),
// the moments the winning streak counts. As with the best times the list in memory is the master
// copy and every change rewrites the file whole and atomically; a damaged file is moved aside to
// "recent.damaged" with the games that could be read kept, one that cannot be read is left alone and
// this run's games live in memory only.
#pragma once

#include <optional>
#include <vector>

class RecentGames {
public:
    static constexpr int MAX_GAMES = 50;
    static constexpr const char* FILE_NAME = "recent";
    // The file's one entry: a list of maps of "won" (boolean) and "time" (seconds).
    static constexpr const char* GAMES_KEY = "games";

    struct Game {
        bool won = false;
        float seconds = 0;
        bool operator==(const Game& other) const = default;
    };

    static RecentGames* getInstance();

    void loadData();
    // One more game; the oldest goes when MAX_GAMES are held. Answers whether the file holds it.
    bool record(bool won, float seconds);
    void reset();

    const std::vector<Game>& games() const { return games_; }
    // The best (shortest) time of the games won, and their average; nothing without a win.
    std::optional<float> bestWinTime() const;
    std::optional<float> averageWinTime() const;

    bool isFileLeftAlone() const { return leftAlone_; }

private:
    RecentGames() = default;
    bool write() const;

    std::vector<Game> games_;
    bool leftAlone_ = false;
};
