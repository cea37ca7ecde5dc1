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

WinningHint::WinningHint(const TableView& table, Limits limits) : table_(table), limits_(limits) {
    limits_.wantLine = true;
}

WinningHint::~WinningHint() {
    search_.cancel();
}

void WinningHint::positionChanged() {
    if (pending_) return;
    pending_ = true;
    std::weak_ptr<char> life = alive_;
    felt::Director::post([this, life] {
        if (life.expired()) return;
        check();
    });
}

void WinningHint::ask(Callback callback) {
    waiting_ = std::move(callback);
    if (answerWaiting()) return;
    // A table at rest is searched at once, not a turn of the game thread's queue (a frame) later.
    if (table_.restingPosition())
        check();
    else
        positionChanged();
}

std::optional<HintAnswer> WinningHint::known(const Position& position) const {
    if (position.isCleared()) return HintAnswer{Verdict::WINNABLE, std::nullopt};
    if (!line_) return std::nullopt;
    switch (line_->verdict) {
        case Verdict::NOT_WINNABLE:
            // Lost stays lost whatever is drawn.
            if (sameTable(line_->start, position)) return HintAnswer{Verdict::NOT_WINNABLE, std::nullopt};
            return std::nullopt;
        case Verdict::UNKNOWN:
            // Searched to the cap already: another search would end the same way.
            if (line_->start == position) return HintAnswer{Verdict::UNKNOWN, std::nullopt};
            return std::nullopt;
        case Verdict::WINNABLE:
            break;
    }
    Position along = line_->start;
    for (const Step& step : line_->steps) {
        if (along == position) return HintAnswer{Verdict::WINNABLE, step};
        if (!along.apply(step)) return std::nullopt;
    }
    return std::nullopt;
}

bool WinningHint::answerWaiting() {
    if (!waiting_) return false;
    const std::optional<Position> now = table_.restingPosition();
    if (!now) return false;
    const std::optional<HintAnswer> answer = known(*now);
    if (!answer) return false;
    // The callback may ask again (or destroy nothing but itself): it is taken out first.
    Callback callback = std::move(waiting_);
    waiting_ = nullptr;
    callback(*answer);
    return true;
}

void WinningHint::check() {
    pending_ = false;
    const std::optional<Position> now = table_.restingPosition();
    if (!now) return;  // still moving: the end of the move asks again
    if (known(*now)) {
        answerWaiting();
        return;
    }
    if (search_.isRunning() && searching_ && *searching_ == *now) return;
    searching_ = *now;
    search_.start(
        [position = *now, limits = limits_](const std::atomic<bool>& cancel) mutable {
            limits.cancel = &cancel;
            return solve(position, limits);
        },
        [this, position = *now](Result result) { finished(position, result); });
}

void WinningHint::finished(const Position& searched, const Result& result) {
    searching_.reset();
    line_ = Line{searched, result.verdict, result.line};
    // The table may have moved on meanwhile: its own check follows.
    answerWaiting();
}

}  // namespace solver
