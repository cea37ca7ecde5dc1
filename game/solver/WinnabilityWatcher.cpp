#include "solver/WinnabilityWatcher.h"

#include <algorithm>

#include "felt/core/Director.h"
#include "history/Command.h"
#include "history/History.h"
#include "scene/MainScene.h"

namespace solver {

namespace {

int intOf(const VariantMap& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? -100 : it->second.asInt();
}

bool sameCard(const Card& card, int number, int suit) {
    return card.number == number && static_cast<int>(card.type) == suit;
}

// Same places gone and same cards in play: the same verdict, whatever the cursor and the shown cards.
bool sameTable(const Position& a, const Position& b) {
    return a.removed == b.removed && a.valid == b.valid && a.stock.size() == b.stock.size();
}

std::optional<Spot> spotOf(int x, int y) {
    if (x == Command::DECK_CARD_POS && y == Command::DECK_CARD_POS) return Spot::top();
    if (x == Command::DECK_CARD2_POS && y == Command::DECK_CARD2_POS) return Spot::under();
    if (y >= 0 && y < ROWS && x >= 0 && x <= y) return Spot::tableau(x, y);
    return std::nullopt;
}

}  // namespace

WinnabilityWatcher::WinnabilityWatcher(const MainScene& scene, Listener listener, Limits limits)
    : scene(scene), listener(std::move(listener)), limits(limits) {
    this->limits.wantLine = false;
}

WinnabilityWatcher::~WinnabilityWatcher() {
    cancelSearch();
}

void WinnabilityWatcher::positionChanged() {
    if (pending) return;
    pending = true;
    std::weak_ptr<char> life = alive;
    felt::Director::post([this, life] {
        if (life.expired()) return;
        check();
    });
}

// --- the line -------------------------------------------------------------------------------------

WinnabilityWatcher::Record WinnabilityWatcher::recordOf(const Variant& command) {
    const VariantMap& map = command.asValueMap();
    Record record;
    record.type = intOf(map, typeKey);
    record.fromX = intOf(map, fromXKey);
    record.fromY = intOf(map, fromYKey);
    record.toX = intOf(map, toXKey);
    record.toY = intOf(map, toYKey);
    record.fromNumber = intOf(map, fromCardNumKey);
    record.fromSuit = intOf(map, fromCardTypeKey);
    record.toNumber = intOf(map, toCardNumKey);
    record.toSuit = intOf(map, toCardTypeKey);
    return record;
}

namespace {

// Plays one recorded move on `position` as the scene played it; false when the model refuses it or
// the cards are not the recorded ones.
template <typename Record>
bool replay(Position& position, const Record& r) {
    switch (r.type) {
        case Command::DRAW_CARD: {
            if (!position.hasNext()) return false;
            const int entry = position.draw();
            return entry >= 0 && sameCard(position.stock[entry], r.fromNumber, r.fromSuit);
        }
        case Command::BACK_ALL_CARDS:
            if (position.hasNext() || position.cardCount() == 0) return false;
            position.draw();
            return true;
        case Command::REMOVE_CARDS: {
            const std::optional<Spot> from = spotOf(r.fromX, r.fromY);
            const std::optional<Card> fromCard = from ? position.openCard(*from) : std::nullopt;
            if (!fromCard || !sameCard(*fromCard, r.fromNumber, r.fromSuit)) return false;
            if (r.toX == Command::NO_CARD_POS) return position.apply(Step::king(*from));
            const std::optional<Spot> to = spotOf(r.toX, r.toY);
            const std::optional<Card> toCard = to ? position.openCard(*to) : std::nullopt;
            if (!toCard || !sameCard(*toCard, r.toNumber, r.toSuit)) return false;
            return position.apply(Step::pair(*from, *to));
        }
        default:
            return false;
    }
}

}  // namespace

void WinnabilityWatcher::rebuild(std::size_t keep, std::size_t depth) {
    const VariantList& commands = scene.historyRef().getCommands();
    line.resize(keep + 1);
    for (std::size_t i = keep; i < depth; ++i) {
        Entry entry;
        entry.record = recordOf(commands[i]);
        if (replayable && line[i].position) {
            Position next = *line[i].position;
            if (replay(next, entry.record)) entry.position = std::move(next);
        }
        line.push_back(std::move(entry));
    }
}

void WinnabilityWatcher::sync(const Position& now, std::size_t depth) {
    const VariantList& commands = scene.historyRef().getCommands();
    // A full history may have dropped its oldest moves: the deal no longer replays to the table.
    if (depth >= History::LIMIT) replayable = false;
    if (line.empty()) {
        line.emplace_back();
        line[0].position = Position::fromDeal(scene.getDealOrder());
        if (!line[0].position) replayable = false;
        ++generation;
    }

    // The history grows and shrinks at its end: the entries whose moves are still recorded stay.
    // Once the replay is given up only the newest move is compared: the entries are what was seen
    // on the table, and a full history shifts by one with every move (nothing would match).
    std::size_t keep = std::min(line.size() - 1, depth);
    const std::size_t lowest = replayable || keep == 0 ? 0 : keep - 1;
    while (keep > lowest && !(line[keep].record == recordOf(commands[keep - 1]))) --keep;
    if (keep + 1 != line.size() || keep != depth) {
        rebuild(keep, depth);
        ++generation;
    }

    auto matches = [&] { return line[depth].position && sameTable(*line[depth].position, now); };
    if (replayable && !matches()) {
        // Something went out of step: replay once more from the deal, then give the replay up and
        // keep only what is seen on the table from now on.
        if (keep > 0) rebuild(0, depth);
        if (!matches()) {
            replayable = false;
            for (Entry& entry : line) {
                entry.position.reset();
                entry.verdict = Verdict::UNKNOWN;
            }
        }
        ++generation;
    }

    Entry& entry = line[depth];
    if (!entry.position || !sameTable(*entry.position, now)) {
        entry.verdict = Verdict::UNKNOWN;
        ++generation;
    }
    entry.position = now;
}

// --- checks ---------------------------------------------------------------------------------------

void WinnabilityWatcher::check() {
    pending = false;
    const std::optional<Position> now = Position::fromScene(scene);
    if (!now) return;  // still moving: the end of the move asks again
    const std::size_t depth = scene.historyRef().size();
    sync(*now, depth);
    if (job && !job->done && job->generation == generation && job->depth == depth) return;
    cancelSearch();

    if (noticedFrom && depth < *noticedFrom) {
        // Back before the losing move: the report no longer holds.
        noticedFrom.reset();
        listener(std::nullopt);
    }
    if (now->isCleared()) return;
    if (line[depth].verdict != Verdict::UNKNOWN) {
        evaluate(depth);
        return;
    }

    // The ancestors that may be needed: below the lost stretch already known, back to the first
    // position whose verdict is known.
    std::size_t top = depth;
    while (top > 0 && line[top - 1].verdict == Verdict::NOT_WINNABLE) --top;
    std::size_t low = top;
    while (low > 0 && line[low - 1].verdict == Verdict::UNKNOWN && line[low - 1].position) --low;
    Search search;
    search.depth = depth;
    search.current = *now;
    search.low = low;
    for (std::size_t i = low; i < top; ++i) search.ancestors.push_back(*line[i].position);
    startSearch(std::move(search));
}

void WinnabilityWatcher::evaluate(std::size_t depth) {
    if (line[depth].verdict != Verdict::NOT_WINNABLE || noticedFrom) return;
    std::size_t first = depth;
    while (first > 0 && line[first - 1].verdict == Verdict::NOT_WINNABLE) --first;
    LossReport report;
    report.moves = depth;
    if (first == 0)
        report.fromDeal = true;
    else if (line[first - 1].verdict == Verdict::WINNABLE)
        report.undos = static_cast<int>(depth - (first - 1));
    noticedFrom = first;
    listener(report);
}

WinnabilityWatcher::Found WinnabilityWatcher::runSearch(const Search& search, const Limits& limits) {
    Found found;
    found.current = solve(search.current, limits).verdict;
    if (found.current != Verdict::NOT_WINNABLE || search.ancestors.empty()) return found;
    // Lost: the verdicts along the line turn once, from winnable to lost; halve towards the turn.
    long low = -1;                                           // ancestors up to here are winnable
    long high = static_cast<long>(search.ancestors.size());  // ancestors from here on are lost
    while (high - low > 1) {
        const long mid = (low + high) / 2;
        const Verdict verdict = solve(search.ancestors[mid], limits).verdict;
        if (verdict == Verdict::WINNABLE)
            low = mid;
        else if (verdict == Verdict::NOT_WINNABLE)
            high = mid;
        else
            break;  // unknown (or cancelled): what is proven so far stands
    }
    if (low >= 0) found.winnableThrough = search.low + static_cast<std::size_t>(low);
    if (high < static_cast<long>(search.ancestors.size()))
        found.lostFrom = search.low + static_cast<std::size_t>(high);
    return found;
}

void WinnabilityWatcher::startSearch(Search search) {
    cancelSearch();
    job = std::make_shared<Job>();
    job->generation = generation;
    job->depth = search.depth;
    job->low = search.low;
    job->top = search.low + search.ancestors.size();
    std::weak_ptr<char> life = alive;
    worker = felt::Worker([this, life, job = job, search = std::move(search), limits = limits]() mutable {
        limits.cancel = &job->cancelled;
        const Found found = runSearch(search, limits);
        if (job->cancelled.load()) return;
        felt::Director::post([this, life, job, found] {
            if (life.expired() || job->cancelled.load() || job->done) return;
            finished(*job, found);
        });
    });
}

void WinnabilityWatcher::finished(Job& done, const Found& found) {
    done.done = true;
    if (done.generation != generation) return;
    line[done.depth].verdict = found.current;
    if (found.winnableThrough)
        for (std::size_t i = done.low; i <= *found.winnableThrough; ++i) line[i].verdict = Verdict::WINNABLE;
    if (found.lostFrom)
        for (std::size_t i = *found.lostFrom; i < done.top; ++i) line[i].verdict = Verdict::NOT_WINNABLE;
    // A new move has begun since: its own check follows and uses what was learnt here.
    if (scene.historyRef().size() != done.depth || scene.isMoveAnimating()) return;
    evaluate(done.depth);
}

void WinnabilityWatcher::cancelSearch() {
    if (job) {
        job->cancelled = true;
        job->done = true;
    }
    if (worker.joinable()) worker.join();
}

}  // namespace solver
