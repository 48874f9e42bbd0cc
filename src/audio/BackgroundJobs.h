#pragma once

// One background thread that runs jobs in the order they come. By default of
// low priority, for the slow preparation of voices (converting effects,
// loading the synthesizer, the soundfont and the piece), so that the windows
// and the sound device come first; the sound device's own opens and closes
// run on one of normal priority. The thread starts with the first job; at
// the end it finishes the job it is on, and the jobs still waiting are
// dropped.

#include "core/system/Guarded.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

namespace audio {

class BackgroundJobs {
public:
    struct Options {
        int niceness = 10;  // below the windows and the sound device
        // Loading leaves large freed blocks (the whole font read, the cut
        // made from it) that the allocator would keep: they go back to the
        // system whenever the queue runs empty.
        bool trimMemory = true;
    };
    BackgroundJobs() : BackgroundJobs(Options{}) {}
    explicit BackgroundJobs(Options options) : options_(options) {}
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // Queues a job; any thread may. A job that throws ends only itself.
    void post(std::function<void()> job);
    // While held, jobs queue and none runs (the thread does not start): the
    // game holds them until its window has painted its first frame.
    void hold();
    void release();

private:
    void run();
    void startWorker() REQUIRES(mutex_);

    const Options options_;
    sys::Mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::function<void()>> jobs_ GUARDED_BY(mutex_);
    bool stopping_ GUARDED_BY(mutex_) = false;
    bool held_ GUARDED_BY(mutex_) = false;
    // Started by the first post, joined by whoever owns the queue (the UI
    // thread in the game).
    std::thread worker_ GUARDED_BY(mutex_);
};

}  // namespace audio
