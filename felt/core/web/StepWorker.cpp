// Worker where there are no threads (the browser build): the work is queued on the game thread with
// Director::post and runs before the next frame once a frame has been drawn since it started; join()
// runs it at once when it has not run yet, and runDetachedNow() does so for detached work (the end of
// the program waits for image saves that way).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "felt/core/Director.h"
#include "felt/core/Worker.h"

namespace felt {

struct Worker::State {
    std::function<void()> work;  // empty once it has run (or is running)

    void run() {
        if (!work) return;
        std::function<void()> taken = std::move(work);
        work = nullptr;
        taken();
    }
};

namespace {
// Detached work that has not run yet, oldest first.
std::vector<std::shared_ptr<Worker::State>>& detachedWork() {
    static std::vector<std::shared_ptr<Worker::State>> queue;
    return queue;
}
}  // namespace

namespace {
// Runs the work before the next frame, once a frame has been drawn since it was started: work started
// before the first frame (the sound opening at launch) does not hold that frame up. A stopped loop
// (the background) draws no frames: there it runs at once.
void runAfterAFrame(std::shared_ptr<Worker::State> state, std::uint64_t startedAt) {
    Director::post([state = std::move(state), startedAt]() mutable {
        Director* director = Director::peekInstance();
        if (director && director->isAnimating() && director->getTotalFrames() == startedAt) {
            runAfterAFrame(std::move(state), startedAt);
            return;
        }
        state->run();
        std::erase(detachedWork(), state);
    });
}
}  // namespace

Worker::Worker(std::function<void()> work) : state_(std::make_shared<State>()) {
    state_->work = std::move(work);
    const Director* director = Director::peekInstance();
    runAfterAFrame(state_, director ? director->getTotalFrames() : 0);
}

Worker::~Worker() {
    if (joinable()) join();
}

void Worker::join() {
    if (!state_) return;
    state_->run();
    state_.reset();
}

void Worker::detach() {
    if (!state_) return;
    if (state_->work) detachedWork().push_back(state_);
    state_.reset();
}

void Worker::runDetachedNow() {
    // Work run here may detach more work: take the queue as it grows.
    while (!detachedWork().empty()) {
        const std::shared_ptr<State> next = detachedWork().front();
        detachedWork().erase(detachedWork().begin());
        next->run();
    }
}

bool Worker::hasThreads() {
    return false;
}

}  // namespace felt
