// Worker on a platform with threads: each one is a std::thread.
#include "felt/core/Worker.h"

#include <thread>

namespace felt {

struct Worker::State {
    std::thread thread;
};

Worker::Worker(std::function<void()> work) : state_(std::make_shared<State>()) {
    state_->thread = std::thread(std::move(work));
}

Worker::~Worker() {
    if (joinable()) join();
}

void Worker::join() {
    if (!state_) return;
    if (state_->thread.joinable()) state_->thread.join();
    state_.reset();
}

void Worker::detach() {
    if (!state_) return;
    if (state_->thread.joinable()) state_->thread.detach();
    state_.reset();
}

void Worker::runDetachedNow() {}

bool Worker::hasThreads() {
    return true;
}

}  // namespace felt
