// Runs the actions of every node: one manager per director, stepped once per frame.
//
// Ownership: while an action runs, the manager holds a reference to the action and to its target
// node, so a callback that removes its own node from the scene cannot delete it under the walk.
// Changes made from inside update() (actions added, stopped, targets removed) are deferred: added
// actions get their first step in the next frame, removed ones get no further step, and the
// references are dropped after the walk.
#pragma once

#include <cstddef>
#include <vector>

namespace felt {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    // Starts `action` on `target` (retains both). `paused` is the initial state of a target that
    // has no running action yet; a target that already has some keeps its state. Adding an action
    // that is already running does nothing.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    // Actions of `target` that have not finished yet (the game waits for this to reach 0).
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Unfinished actions that the next update() steps (targets not paused): while there are any,
    // the frame loop has work to do.
    std::size_t getNumberOfActiveActions() const;
    // Unfinished actions of every target, those waiting on a paused target included (an action run
    // on a node that never joins the scene waits there for ever).
    std::size_t getNumberOfActions() const;
    // A paused target's actions keep their state but get no steps until it is resumed.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every running, unpaused action once with the frame's `dt` seconds, in the order they
    // were added; finished actions leave.
    void update(float dt);

private:
    struct Entry {
        Action* action;  // retained
        Node* target;    // retained
        bool paused;
        bool removed;
    };

    Entry* find(const Action* action);
    void markRemoved(Entry& entry);
    void compact();

    std::vector<Entry> entries_;
    int walking_ = 0;  // > 0 while update() walks entries_
};

}  // namespace felt
