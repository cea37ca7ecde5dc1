// Watches a game for the move after which it can no longer be won ("Warn when the game can no longer
// be won"). The scene calls positionChanged() after every move, undo and deal; once that call on the
// game thread is over, the watcher reads the table and solves it on a worker thread, so a frame never
// waits for a search. A new check cancels the running search, and an answer that comes back after
// the next move has begun is not reported. Only a proven NOT_WINNABLE is reported: an unknown answer
// (node cap reached) says nothing.
//
// The line of the game is the deal replayed through the recorded moves, one position per history
// depth, kept in step with the history as moves are made and undone. Along that line winnability can
// only be lost (a position before a winnable one is winnable), so the last winnable position lies
// where the verdicts turn, and the number of undos back to it is the difference of the depths. When
// the recorded moves do not replay to the table (a history that dropped its oldest moves), only the
// positions seen on the table are used.
//
// Game thread only, except the search itself. The scene owns the watcher and outlives it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "felt/core/Worker.h"
#include "solver/Position.h"
#include "solver/Solver.h"

class MainScene;

namespace solver {

struct LossReport {
    std::size_t moves = 0;     // recorded moves of the position found lost
    std::optional<int> undos;  // undos back to the last winnable position; nothing when not known
    bool fromDeal = false;     // not even the deal could be won (then there are no undos to name)
};

class WinnabilityWatcher final {
public:
    // A report when the position has just become lost (once for each losing move, not again while
    // the player plays on or undoes within the lost stretch); nothing when an earlier report no
    // longer holds, because the player went back to a winnable position.
    using Listener = std::function<void(const std::optional<LossReport>& report)>;

    WinnabilityWatcher(const MainScene& scene, Listener listener, Limits limits = {});
    ~WinnabilityWatcher();
    WinnabilityWatcher(const WinnabilityWatcher&) = delete;
    WinnabilityWatcher& operator=(const WinnabilityWatcher&) = delete;

    // The table may have changed: check it once the current game-thread call has returned. Calls
    // while the table is still moving are harmless; the call at the end of the move does the check.
    void positionChanged();

    // A check is queued, or its search is running or its answer queued (tests and the automation
    // driver wait for this to end).
    bool isBusy() const { return pending || (job && !job->done); }

private:
    struct Record {  // a recorded move, as the history holds it
        int type = -1, fromX = 0, fromY = 0, toX = 0, toY = 0;
        int fromNumber = 0, fromSuit = 0, toNumber = 0, toSuit = 0;
        bool operator==(const Record& other) const = default;
    };
    struct Entry {
        std::optional<Position> position;    // nothing when not known
        Verdict verdict = Verdict::UNKNOWN;  // UNKNOWN until proven either way
        Record record;                       // the move that led here (none for the deal)
    };
    // What one background search gets: the table, and the ancestors right below it whose verdict is
    // not known, oldest first, which are searched only when the table turns out lost.
    struct Search {
        std::size_t depth = 0;
        Position current;
        std::size_t low = 0;  // ancestors[i] is the position after low + i moves
        std::vector<Position> ancestors;
    };
    struct Found {
        Verdict current = Verdict::UNKNOWN;
        std::optional<std::size_t> winnableThrough;  // every depth from `low` to here is winnable
        std::optional<std::size_t> lostFrom;         // every ancestor from here on is lost
    };
    struct Job {
        std::atomic<bool> cancelled{false};
        bool done = false;             // game thread: the answer was taken or dropped
        std::uint64_t generation = 0;  // of the line the search was made from
        std::size_t depth = 0;         // the table searched
        std::size_t low = 0, top = 0;  // the ancestors searched: depths low to top - 1
    };

    void check();
    // Brings `line` in step with the history and the table `now` after `depth` moves.
    void sync(const Position& now, std::size_t depth);
    void rebuild(std::size_t keep, std::size_t depth);
    void evaluate(std::size_t depth);
    void startSearch(Search search);
    void finished(Job& done, const Found& found);
    void cancelSearch();
    static Found runSearch(const Search& search, const Limits& limits);
    static Record recordOf(const Variant& command);

    const MainScene& scene;
    Listener listener;
    Limits limits;
    std::vector<Entry> line;                 // line[d]: the position after d recorded moves
    bool replayable = true;                  // the recorded moves replay to the table
    std::uint64_t generation = 0;            // changes whenever `line` changes
    std::optional<std::size_t> noticedFrom;  // the first lost depth of the reported stretch
    bool pending = false;                    // a check is queued
    std::shared_ptr<Job> job;
    felt::Worker worker;
    std::shared_ptr<char> alive = std::make_shared<char>();  // queued calls hold it weakly
};

}  // namespace solver
