// Work that must not hold up a frame: a search, decoding sounds, writing an image. Where the platform
// has threads (the desktop) each Worker is a thread of its own. Where it has none (the browser build,
// which runs on the page's one thread) the work runs on the game thread instead, as a function queued
// with Director::post: before a later frame, never inside the frame that started it, so the code that
// starts work and takes its answer through Director::post behaves the same on both.
//
// The interface is a small part of std::thread's: a Worker starts its work when made, and is joined
// (waits until the work has run; without threads it runs the work now when it has not run yet) or
// detached before it goes. Made, joined and detached on one thread; the work itself runs on the
// worker's thread, which may be the game thread.
#pragma once

#include <functional>
#include <memory>

namespace felt {

class Worker {
public:
    Worker() = default;
    explicit Worker(std::function<void()> work);
    Worker(Worker&&) noexcept = default;
    // Only onto a worker that is not joinable (joined, detached or never started).
    Worker& operator=(Worker&&) noexcept = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    // Joins a worker that was neither joined nor detached.
    ~Worker();

    bool joinable() const { return state_ != nullptr; }
    // Waits until the work has run to its end.
    void join();
    // Lets the work go on alone.
    void detach();

    // Runs detached work that has not run yet, at once (without threads); with threads, nothing:
    // detached work is on its own threads, which their owners wait for.
    static void runDetachedNow();
    // True where each Worker is a thread of its own.
    static bool hasThreads();

    struct State;  // the platform's own

private:
    std::shared_ptr<State> state_;
};

}  // namespace felt
