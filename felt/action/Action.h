// Actions: changes of a node spread over time (moves, fades, tints, calls, ...).
//
// An action is run on a node with Node::runAction, which hands it to the director's ActionManager.
// The manager retains the action and its target while the action runs and steps it once per frame.
// An action keeps a plain pointer to its target: it never outlives the manager's reference.
#pragma once

#include "felt/base/Ref.h"

namespace felt {

class Node;

class Action : public Ref {
public:
    // Binds the action to `target` and resets it to its beginning. Called when the action starts
    // running (and again each time a sequence or a repeat restarts it).
    virtual void startWithTarget(Node* target);
    // Advances the action by `dt` seconds of frame time.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // The action leaves its target (finished or stopped early); afterwards getTarget() is null.
    virtual void stop();

    Node* getTarget() const { return target_; }

protected:
    Action() = default;

    Node* target_ = nullptr;  // not retained: the manager holds the target while the action runs
};

// An action with a finite duration in seconds (0 for instant ones such as calls). Its step counts
// elapsed time; it is done once the elapsed time reaches the duration, and the time it ran past the
// end (the overshoot) is handed on by sequences and repeats so that chained timings add up exactly.
class TimedAction : public Action {
public:
    // Frame clocks accumulate float rounding; a step that lands within this many seconds of the end
    // counts as reaching it (six frames of 1/60 s end a 0.1 s action on the sixth frame).
    static constexpr double kTimeTolerance = 1e-6;

    float getDuration() const { return duration_; }
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    // Seconds of the last step that lay past the end of the action; 0 while it runs.
    virtual double getOvershoot() const;

protected:
    void setDuration(float seconds) { duration_ = seconds > 0 ? seconds : 0; }
    // Adds `dt` to the elapsed time and answers the progress in [0, 1]; marks the action done (and
    // answers exactly 1) once the end is reached.
    float advance(float dt);
    double getElapsed() const { return elapsed_; }
    void markDone() { done_ = true; }

private:
    float duration_ = 0;
    double elapsed_ = 0;
    bool done_ = false;
};

// A timed action whose effect is a function of its progress alone: update(t) with t from 0 to 1
// (exactly 1 on its last step, which sets the final value exactly). Easing wraps a tween.
class Tween : public TimedAction {
public:
    void step(float dt) override;
    virtual void update(float progress) = 0;
};

}  // namespace felt
