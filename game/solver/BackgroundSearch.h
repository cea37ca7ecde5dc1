// One search at a time on a worker (felt::Worker: a thread of its own on the desktop, the game
// thread between frames where there are no threads), its answer handed to the game thread through the
// director's queue (felt::Director::post), so a search never holds up a frame. Starting another
// search or cancelling stops the running one: its cancel flag is set and the worker joined (a search
// polls the flag and stops within a few hundred positions). A cancelled search never answers, even
// when its answer was already queued. Made, used and destroyed on the game thread; the destructor
// cancels. The solver's AsyncSolver and the winnability watcher both run their searches through it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "felt/core/Director.h"
#include "felt/core/Worker.h"

namespace solver {

template <class Answer>
class BackgroundSearch final {
public:
    // Runs on the worker; `cancel` reads true once the search is no longer wanted.
    using Search = std::function<Answer(const std::atomic<bool>& cancel)>;
    // Runs on the game thread with the answer, unless the search was cancelled first.
    using Callback = std::function<void(Answer answer)>;

    BackgroundSearch() = default;
    ~BackgroundSearch() { cancel(); }
    BackgroundSearch(const BackgroundSearch&) = delete;
    BackgroundSearch& operator=(const BackgroundSearch&) = delete;

    void start(Search search, Callback callback) {
        cancel();
        job_ = std::make_shared<Job>();
        worker_ = felt::Worker([job = job_, search = std::move(search), callback = std::move(callback)]() mutable {
            Answer answer = search(job->cancelled);
            if (!job->cancelled.load())
                felt::Director::post([job, answer = std::move(answer), callback = std::move(callback)]() mutable {
                    // Cancelled on the game thread after the answer was queued: dropped.
                    if (job->cancelled.load() || job->answered) return;
                    job->answered = true;
                    if (callback) callback(std::move(answer));
                });
            {
                std::lock_guard<std::mutex> lock(job->overMutex);
                job->over = true;
            }
            job->overSignal.notify_all();
        });
    }

    // Stops the running search; its callback will not run.
    void cancel() {
        if (job_) job_->cancelled = true;
        if (worker_.joinable()) worker_.join();
        job_.reset();
    }

    // A search was started and has neither answered nor been cancelled.
    bool isRunning() const { return job_ && !job_->answered && !job_->cancelled; }

    // Waits until the worker is over (its answer queued, or dropped); false when `limit` passed
    // first. The answer itself runs at the game thread's next turn of the queue.
    bool waitUntilOver(std::chrono::milliseconds limit) const {
        const std::shared_ptr<Job> running = job_;
        if (!running || running->answered) return true;
        // Without threads the search waits for the game thread: it runs now.
        if (!felt::Worker::hasThreads()) {
            if (worker_.joinable()) worker_.join();
            return true;
        }
        std::unique_lock<std::mutex> lock(running->overMutex);
        return running->overSignal.wait_for(lock, limit, [&running] { return running->over; });
    }

private:
    struct Job {
        std::atomic<bool> cancelled{false};
        bool answered = false;  // game thread only: the callback ran
        std::mutex overMutex;
        std::condition_variable overSignal;
        bool over = false;  // the worker is done with the search
    };

    std::shared_ptr<Job> job_;
    mutable felt::Worker worker_;  // joined by a wait where it runs on the game thread
};

}  // namespace solver
