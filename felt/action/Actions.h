// The concrete actions. Each `create` answers an autoreleased action (nullptr for invalid
// arguments); run it with Node::runAction. Durations are seconds, positions points, angles degrees.
// Tweens read their starting value from the target when they start, so a tween created early
// still starts from wherever the node is when it begins to run.
#pragma once

#include "felt/action/Action.h"
#include "felt/base/Geometry.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace felt {

// Moves the node's position to `position`.
class MoveTo : public Tween {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool init(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    Vec2 start_;
    Vec2 end_;
};

// Moves the node's position by `delta` from where it is when the action starts.
class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, Vec2 delta);
    bool init(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;

private:
    Vec2 delta_;
};

// Changes the node's colour (RGB) to `color`.
class TintTo : public Tween {
public:
    static TintTo* create(float duration, Color3B color);
    static TintTo* create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    bool init(float duration, Color3B color);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    Color3B start_;
    Color3B end_;
};

// Changes the node's opacity to `opacity` (0 transparent .. 255 opaque).
class FadeTo : public Tween {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    bool init(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    std::uint8_t start_ = 255;
    std::uint8_t end_ = 255;
};

// Fades to fully opaque.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

// Fades to fully transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

// Scales the node to `scale` on both axes, or to (`scaleX`, `scaleY`).
class ScaleTo : public Tween {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    float startX_ = 1, startY_ = 1;
    float endX_ = 1, endY_ = 1;
};

// Does nothing for `duration` seconds (a pause inside a sequence).
class DelayTime : public Tween {
public:
    static DelayTime* create(float duration);
    bool init(float duration);
    void update(float) override {}
};

// Turns the node's view around its vertical axis (Node::setFlipAngle) from `startAngle` to
// `startAngle + deltaAngle` degrees: the card flip's half-turn.
class OrbitTurn : public Tween {
public:
    static OrbitTurn* create(float duration, float startAngle, float deltaAngle);
    bool init(float duration, float startAngle, float deltaAngle);
    void update(float progress) override;

private:
    float startAngle_ = 0;
    float deltaAngle_ = 0;
};

// Calls a function once, on its first step.
class CallFunc : public TimedAction {
public:
    static CallFunc* create(std::function<void()> function);
    bool init(std::function<void()> function);
    void step(float dt) override;

private:
    std::function<void()> function_;  // kept until destruction: it may be running when stopped
};

// Removes its target from the parent with clean-up (the node's actions and listeners go).
class RemoveSelf : public TimedAction {
public:
    static RemoveSelf* create();
    bool init() { return true; }
    void step(float dt) override;
};

// Runs actions one after the other; each next one starts in the same step with the time left over
// by the previous one. Retains its actions; null entries are skipped.
class Sequence : public TimedAction {
public:
    static Sequence* create(const std::vector<TimedAction*>& actions);
    template <class... A>
    static Sequence* create(TimedAction* first, A*... rest) {
        return create(std::vector<TimedAction*>{first, static_cast<TimedAction*>(rest)...});
    }
    bool init(const std::vector<TimedAction*>& actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    double getOvershoot() const override { return overshoot_; }

private:
    void startCurrent();

    std::vector<TimedAction*> actions_;  // retained
    std::size_t current_ = 0;
    double overshoot_ = 0;
};

// Runs actions side by side; done when the longest is. Retains its actions; null entries are
// skipped.
class Spawn : public TimedAction {
public:
    static Spawn* create(const std::vector<TimedAction*>& actions);
    template <class... A>
    static Spawn* create(TimedAction* first, A*... rest) {
        return create(std::vector<TimedAction*>{first, static_cast<TimedAction*>(rest)...});
    }
    bool init(const std::vector<TimedAction*>& actions);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    double getOvershoot() const override { return overshoot_; }

private:
    std::vector<TimedAction*> actions_;  // retained
    double overshoot_ = 0;
};

// Runs `action` `times` times in a row. Retains the action.
class Repeat : public TimedAction {
public:
    static Repeat* create(TimedAction* action, unsigned times);
    bool init(TimedAction* action, unsigned times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    double getOvershoot() const override { return overshoot_; }

private:
    TimedAction* action_ = nullptr;  // retained
    unsigned times_ = 0;
    unsigned count_ = 0;  // runs finished so far
    double overshoot_ = 0;
};

// Runs `action` again and again until stopped. Retains the action. An instant action repeats once
// per step.
class RepeatForever : public Action {
public:
    static RepeatForever* create(TimedAction* action);
    bool init(TimedAction* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    TimedAction* action_ = nullptr;  // retained
};

// Base of the easings: runs the inner tween with its progress reshaped by ease(t), which maps 0 to 0
// and 1 to exactly 1 (values in between may overshoot). Retains the inner tween.
class EaseTween : public Tween {
public:
    bool init(Tween* inner);
    ~EaseTween() override;

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    void stop() override;
    virtual float ease(float t) const = 0;

private:
    Tween* inner_ = nullptr;  // retained
};

// Overshoots the end a little and settles back (a glide with a small overshoot).
class EaseBackOut : public EaseTween {
public:
    static EaseBackOut* create(Tween* inner);
    float ease(float t) const override;
};

// Reaches the end and bounces back three times, each bounce smaller (a drop that bounces to rest).
class EaseBounceOut : public EaseTween {
public:
    static EaseBounceOut* create(Tween* inner);
    float ease(float t) const override;
};

}  // namespace felt
