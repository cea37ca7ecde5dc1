/*
 * Implements the concrete actions. Property tweens such as moves and fades capture a start value
 * when they start and write an interpolated value to the node on each update; other actions act
 * once or drive child actions. Containers retain their children and forward start and stop to
 * them, and sequences and repeats feed the time left over from one run into the next. A child's
 * callback may stop the container itself, so containers that step children check target_ again
 * afterwards, null meaning that the run is over. Their stop overrides reach the children before
 * the base stop clears target_.
 */
#include "felt/action/Actions.h"

#include "felt/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace felt {

namespace {

// Rounds to the nearest value instead of truncating: from 255 to 0 at t = 0.25 gives 191.25,
// stored as 191. The clamp keeps a t outside 0 to 1 from wrapping around the byte range.
std::uint8_t lerpByte(std::uint8_t from, std::uint8_t to, float t) {
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Returns `to` itself at the end, because from + (to - from) can miss it by a rounding error.
float lerp(float from, float to, float t) { return t >= 1 ? to : from + (to - from) * t; }

// Retains the non-null actions of `actions` into `out`.
void retainAll(const std::vector<TimedAction*>& actions, std::vector<TimedAction*>& out) {
    for (TimedAction* action : actions) {
        if (!action) continue;
        // One reference is taken per list entry, so an action listed twice is retained twice,
        // matching the one release per entry in releaseAll.
        action->retain();
        out.push_back(action);
    }
}

void releaseAll(std::vector<TimedAction*>& actions) {
    for (TimedAction* action : actions) action->release();
    actions.clear();
}

}  // namespace

// --- MoveTo, MoveBy -------------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return createAutoreleased(new MoveTo, duration, position);
}

bool MoveTo::init(float duration, Vec2 position) {
    setDuration(duration);
    end_ = position;
    return true;
}

void MoveTo::startWithTarget(Node* target) {
    Tween::startWithTarget(target);
    // Read on each start, not at creation, so a restarted move sets off from wherever the previous
    // run left the node.
    start_ = target->getPosition();
}

void MoveTo::update(float progress) {
    if (!target_) return;
    target_->setPosition(progress >= 1 ? end_ : start_ + (end_ - start_) * progress);
}

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return createAutoreleased(new MoveBy, duration, delta);
}

bool MoveBy::init(float duration, Vec2 delta) {
    setDuration(duration);
    delta_ = delta;
    return true;
}

// The base call must come first, as it fills start_. From x = 100 with a delta of 30 the end is
// 130; a restart from there aims at 160.
void MoveBy::startWithTarget(Node* target) {
    MoveTo::startWithTarget(target);
    end_ = start_ + delta_;
}

// --- TintTo ---------------------------------------------------------------------------------------

TintTo* TintTo::create(float duration, Color3B color) { return createAutoreleased(new TintTo, duration, color); }

TintTo* TintTo::create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return create(duration, Color3B(r, g, b));
}

bool TintTo::init(float duration, Color3B color) {
    setDuration(duration);
    end_ = color;
    return true;
}

void TintTo::startWithTarget(Node* target) {
    Tween::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float progress) {
    if (!target_) return;
    if (progress >= 1) {
        target_->setColor(end_);
        return;
    }
    target_->setColor(Color3B(lerpByte(start_.r, end_.r, progress), lerpByte(start_.g, end_.g, progress),
                              lerpByte(start_.b, end_.b, progress)));
}

// --- FadeTo, FadeIn, FadeOut ----------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return createAutoreleased(new FadeTo, duration, opacity);
}

bool FadeTo::init(float duration, std::uint8_t opacity) {
    setDuration(duration);
    end_ = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    Tween::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float progress) {
    if (!target_) return;
    target_->setOpacity(progress >= 1 ? end_ : lerpByte(start_, end_, progress));
}

FadeIn* FadeIn::create(float duration) { return createAutoreleased(new FadeIn, duration, std::uint8_t{255}); }

FadeOut* FadeOut::create(float duration) { return createAutoreleased(new FadeOut, duration, std::uint8_t{0}); }

// --- ScaleTo --------------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased(new ScaleTo, duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    // NaN and infinity are refused up front, since update would pass them straight on to the
    // node's scale.
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY)) return false;
    setDuration(duration);
    endX_ = scaleX;
    endY_ = scaleY;
    return true;
}

void ScaleTo::startWithTarget(Node* target) {
    Tween::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float progress) {
    if (!target_) return;
    target_->setScale(lerp(startX_, endX_, progress), lerp(startY_, endY_, progress));
}

// --- DelayTime, OrbitTurn -------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return createAutoreleased(new DelayTime, duration); }

bool DelayTime::init(float duration) {
    setDuration(duration);
    return true;
}

OrbitTurn* OrbitTurn::create(float duration, float startAngle, float deltaAngle) {
    return createAutoreleased(new OrbitTurn, duration, startAngle, deltaAngle);
}

bool OrbitTurn::init(float duration, float startAngle, float deltaAngle) {
    if (!std::isfinite(startAngle) || !std::isfinite(deltaAngle)) return false;
    setDuration(duration);
    startAngle_ = startAngle;
    deltaAngle_ = deltaAngle;
    return true;
}

// The start angle is given, not read from the node, so the view takes up startAngle_ whatever its
// angle was before. A start of 90 with a delta of -90 gives 45 at half progress.
void OrbitTurn::update(float progress) {
    if (!target_) return;
    target_->setFlipAngle(progress >= 1 ? startAngle_ + deltaAngle_ : startAngle_ + deltaAngle_ * progress);
}

// --- CallFunc, RemoveSelf -------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> function) {
    return createAutoreleased(new CallFunc, std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
    function_ = std::move(function);
    return true;
}

void CallFunc::step(float dt) {
    if (isDone()) return;
    // With a duration of 0 this finishes the action at once and leaves all of `dt` as overshoot,
    // so a call in a sequence uses up no time. It runs before the function, which therefore
    // already sees the action as done.
    advance(dt);
    if (function_) function_();
}

RemoveSelf* RemoveSelf::create() { return createAutoreleased(new RemoveSelf); }

void RemoveSelf::step(float dt) {
    if (isDone()) return;
    // Marked done before the removal, because clean-up can stop this action and any sequence
    // around it; that sequence then finds its target_ null and runs none of its later actions.
    advance(dt);
    // Clean-up stops this action too (target_ becomes null); the manager keeps the node alive
    // until the frame's walk is over.
    if (Node* target = target_) target->removeFromParentAndCleanup(true);
}

// --- Sequence -------------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<TimedAction*>& actions) {
    return createAutoreleased(new Sequence, actions);
}

bool Sequence::init(const std::vector<TimedAction*>& actions) {
    retainAll(actions, actions_);
    float total = 0;
    for (TimedAction* action : actions_) total += action->getDuration();
    // The total serves enclosing containers that ask for getDuration. The sequence itself never
    // calls advance: it ends when its last child does, which is why it keeps its own overshoot_.
    setDuration(total);
    return true;
}

Sequence::~Sequence() { releaseAll(actions_); }

void Sequence::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    current_ = 0;
    overshoot_ = 0;
    // Only the first child starts here; later ones start when their turn comes, so their tweens
    // read the values the earlier children left behind.
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

void Sequence::step(float dt) {
    if (isDone() || !target_) return;
    double time = std::max(0.0f, dt);
    // With children of 0.3 s and 0.5 s, a step of 0.4 ends the first with 0.1 left over, and the
    // second starts and advances by 0.1 in the same step. The loop goes on even when nothing is
    // left over, so a call placed after a delay that ends exactly on the step still runs in this
    // frame. An empty sequence finishes at once and hands on the whole step.
    while (current_ < actions_.size()) {
        TimedAction* action = actions_[current_];
        action->step(static_cast<float>(time));
        if (!target_) return;  // a callback stopped this sequence
        if (!action->isDone()) return;
        time = action->getOvershoot();
        action->stop();
        if (++current_ < actions_.size()) actions_[current_]->startWithTarget(target_);
    }
    overshoot_ = time;
    markDone();
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones were stopped as they finished and later
    // ones have not started. Once all are through, current_ equals the size and no child is
    // touched.
    if (target_ && current_ < actions_.size()) actions_[current_]->stop();
    TimedAction::stop();
}

// --- Spawn ----------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<TimedAction*>& actions) { return createAutoreleased(new Spawn, actions); }

bool Spawn::init(const std::vector<TimedAction*>& actions) {
    retainAll(actions, actions_);
    float longest = 0;
    for (TimedAction* action : actions_) longest = std::max(longest, action->getDuration());
    setDuration(longest);
    return true;
}

Spawn::~Spawn() { releaseAll(actions_); }

void Spawn::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    overshoot_ = 0;
    for (TimedAction* action : actions_) action->startWithTarget(target);
}

void Spawn::step(float dt) {
    if (isDone() || !target_) return;
    bool running = false;
    // Starts at the whole step, so an empty spawn hands all of it on. Fresh children of 0.2 s and
    // 0.4 s in a step of 0.5 leave 0.3 and 0.1, and the minimum, 0.1, is what remains after the
    // slower one.
    double overshoot = std::max(0.0f, dt);
    for (TimedAction* action : actions_) {
        // Children that finished in an earlier step were stopped then, and their old overshoot
        // must not enter this step's minimum.
        if (action->isDone()) continue;
        action->step(dt);
        if (!target_) return;
        if (action->isDone()) {
            // The one to finish last in this step bounds the time left over.
            overshoot = std::min(overshoot, action->getOvershoot());
            action->stop();
        } else {
            running = true;
        }
    }
    if (running) return;
    overshoot_ = overshoot;
    markDone();
}

void Spawn::stop() {
    if (target_)
        for (TimedAction* action : actions_)
            if (!action->isDone()) action->stop();
    TimedAction::stop();
}

// --- Repeat, RepeatForever ------------------------------------------------------------------------

Repeat* Repeat::create(TimedAction* action, unsigned times) {
    return createAutoreleased(new Repeat, action, times);
}

bool Repeat::init(TimedAction* action, unsigned times) {
    // A null action is refused because the start and step methods use action_ without checking it.
    if (!action) return false;
    assignRetained(action_, action);
    times_ = times;
    setDuration(action->getDuration() * static_cast<float>(times));
    return true;
}

Repeat::~Repeat() {
    if (action_) action_->release();
}

void Repeat::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    count_ = 0;
    overshoot_ = 0;
    // With zero repeats the inner action is never started; the first step skips the loop, finishes
    // and passes on its whole time.
    if (times_ > 0) action_->startWithTarget(target);
}

void Repeat::step(float dt) {
    if (isDone() || !target_) return;
    double time = std::max(0.0f, dt);
    // Three runs of 0.2 s in a step of 0.5: the first leaves 0.3, the second 0.1, and the third
    // starts and stands at 0.1 when the step returns.
    while (count_ < times_) {
        action_->step(static_cast<float>(time));
        if (!target_) return;
        if (!action_->isDone()) return;
        // Must be read before the restart below, which resets the inner action's clock and
        // overshoot.
        time = action_->getOvershoot();
        action_->stop();
        if (++count_ < times_) action_->startWithTarget(target_);
    }
    overshoot_ = time;
    markDone();
}

void Repeat::stop() {
    if (target_ && count_ < times_) action_->stop();
    TimedAction::stop();
}

RepeatForever* RepeatForever::create(TimedAction* action) { return createAutoreleased(new RepeatForever, action); }

bool RepeatForever::init(TimedAction* action) {
    if (!action) return false;
    assignRetained(action_, action);
    return true;
}

RepeatForever::~RepeatForever() {
    if (action_) action_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    // There is no clock at this level: the class derives from Action directly, and elapsed time
    // lives in the inner action alone.
    Action::startWithTarget(target);
    action_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    double time = std::max(0.0f, dt);
    // One long step may cover several runs: an action of 0.1 s given 0.25 completes twice and is
    // 0.05 into its third run on return.
    for (;;) {
        action_->step(static_cast<float>(time));
        if (!target_ || !action_->isDone()) return;
        time = action_->getOvershoot();
        action_->stop();
        action_->startWithTarget(target_);
        // An instant action, or one that ended exactly on the step, goes on in the next step.
        if (action_->getDuration() <= 0 || time <= 0) return;
    }
}

void RepeatForever::stop() {
    if (target_) action_->stop();
    Action::stop();
}

// --- Easing ---------------------------------------------------------------------------------------

bool EaseTween::init(Tween* inner) {
    if (!inner) return false;
    assignRetained(inner_, inner);
    // The wrapper takes over the inner duration because its own clock drives the tween; the inner
    // tween's step is never called, only its update.
    setDuration(inner->getDuration());
    return true;
}

EaseTween::~EaseTween() {
    if (inner_) inner_->release();
}

void EaseTween::startWithTarget(Node* target) {
    Tween::startWithTarget(target);
    // The inner tween needs its own start to capture the starting values and the target, without
    // which its update may do nothing.
    inner_->startWithTarget(target);
}

// The end bypasses ease so that the inner tween receives exactly 1 and sets its final value
// without rounding.
void EaseTween::update(float progress) { inner_->update(progress >= 1 ? 1.0f : ease(progress)); }

void EaseTween::stop() {
    // Has to precede the base stop, which clears target_ and would make this condition false.
    if (target_) inner_->stop();
    Tween::stop();
}

EaseBackOut* EaseBackOut::create(Tween* inner) { return createAutoreleased(new EaseBackOut, inner); }

float EaseBackOut::ease(float t) const {
    if (t >= 1) return 1;
    constexpr float kOvershoot = 1.70158f;  // about 10 % past the end at the peak
    t -= 1;
    // Since t now runs from -1 to 0, the start works out as 1 * (-2.70158 + 1.70158) + 1 = 0.
    return t * t * ((kOvershoot + 1) * t + kOvershoot) + 1;
}

EaseBounceOut* EaseBounceOut::create(Tween* inner) { return createAutoreleased(new EaseBounceOut, inner); }

float EaseBounceOut::ease(float t) const {
    if (t >= 1) return 1;
    // Four parabolas: the fall, then three bounces of 1/4, 1/16 and 1/64 of the height.
    constexpr float k = 7.5625f;
    // The offsets make neighbouring pieces meet at 1: the first parabola reaches 1 at t = 1 /
    // 2.75, where the second begins at 0.25 + 0.75. For t = 0.5 the second piece applies and gives
    // about 0.0156 + 0.75 = 0.7656, close to its low point at 1.5 / 2.75.
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

}  // namespace felt
