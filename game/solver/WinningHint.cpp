#include "solver/WinningHint.h"

#include <utility>

#include "felt/core/Director.h"

namespace solver {

namespace {

// Same places gone and same cards in play: the same verdict, whatever the cursor and the shown cards.
bool sameTable(const Position& a, const Position& b) {
    return a.removed == b.removed && a.valid == b.valid && a.stock.size() == b.stock.size();
}

}  // namespace

WinningHint::WinningHint(const TableView& table, Limits limits) : table(table), limits(limits) {
    this->limits.wantLine = true;
}

WinningHint::~WinningHint() {
    search.cancel();
}

void WinningHint::positionChanged() {
    if (pending) return;
    pending = true;
    std::weak_ptr<char> life = alive;
    felt::Director::post([this, life] {
        if (life.expired()) return;
        check();
    });
}

void WinningHint::ask(Callback callback) {
    waiting = std::move(callback);
    if (answerWaiting()) return;
    // A table at rest is searched at once, not a turn of the game thread's queue (a frame) later.
    if (table.restingPosition())
        check();
    else
        positionChanged();
}

std::optional<HintAnswer> WinningHint::known(const Position& position) const {
    if (position.isCleared()) return HintAnswer{Verdict::WINNABLE, std::nullopt};
    if (!line) return std::nullopt;
    switch (line->verdict) {
        case Verdict::NOT_WINNABLE:
            // Lost stays lost whatever is drawn.
            if (sameTable(line->start, position)) return HintAnswer{Verdict::NOT_WINNABLE, std::nullopt};
            return std::nullopt;
        case Verdict::UNKNOWN:
            // Searched to the cap already: another search would end the same way.
            if (line->start == position) return HintAnswer{Verdict::UNKNOWN, std::nullopt};
            return std::nullopt;
        case Verdict::WINNABLE:
            break;
    }
    Position along = line->start;
    for (const Step& step : line->steps) {
        if (along == position) return HintAnswer{Verdict::WINNABLE, step};
        if (!along.apply(step)) return std::nullopt;
    }
    return std::nullopt;
}

bool WinningHint::answerWaiting() {
    if (!waiting) return false;
    const std::optional<Position> now = table.restingPosition();
    if (!now) return false;
    const std::optional<HintAnswer> answer = known(*now);
    if (!answer) return false;
    // The callback may ask again (or destroy nothing but itself): it is taken out first.
    Callback callback = std::move(waiting);
    waiting = nullptr;
    callback(*answer);
    return true;
}

void WinningHint::check() {
    pending = false;
    const std::optional<Position> now = table.restingPosition();
    if (!now) return;  // still moving: the end of the move asks again
    if (known(*now)) {
        answerWaiting();
        return;
    }
    if (search.isRunning() && searching && *searching == *now) return;
    searching = *now;
    search.start(
        [position = *now, limits = limits](const std::atomic<bool>& cancel) mutable {
            limits.cancel = &cancel;
            return solve(position, limits);
        },
        [this, position = *now](Result result) { finished(position, result); });
}

void WinningHint::finished(const Position& searched, const Result& result) {
    searching.reset();
    line = Line{searched, result.verdict, result.line};
    // The table may have moved on meanwhile: its own check follows.
    answerWaiting();
}

}  // namespace solver
