#pragma once

// One background thread of low priority that runs jobs in the order they
// come: the slow preparation of voices (converting effects, loading the
// synthesizer, the soundfont and the piece), so that the windows and the
// sound device come first. The thread starts with the first job; at the end
// it finishes the job it is on, and the jobs still waiting are dropped.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace audio {

class BackgroundJobs {
public:
    BackgroundJobs() = default;
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // Queues a job; any thread may. A job that throws ends only itself.
    void post(std::function<void()> job);

private:
    void run();

    // All three under mutex_; worker_ is started and joined by whoever holds
    // the queue (the UI thread in the game).
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace audio
