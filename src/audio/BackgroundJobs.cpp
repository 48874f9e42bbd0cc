#include "audio/BackgroundJobs.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace audio {

BackgroundJobs::~BackgroundJobs()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void BackgroundJobs::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });
    }
    changed_.notify_one();
}

void BackgroundJobs::run()
{
    // Below the windows and the sound device: start-up and play come first.
    setpriority(PRIO_PROCESS, id_t(gettid()), 10);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // A job that fails leaves its voice silent (the voice says why where it
        // can); nothing a job throws, memory running out included, may end
        // the program from this thread.
        try {
            job();
        } catch (...) {
        }
        job = nullptr;
        // Loading leaves large freed blocks (the whole font read, the cut
        // made from it) that the allocator would keep; they go back now.
        std::lock_guard lock(mutex_);
        if (jobs_.empty())
            malloc_trim(0);
    }
}

}  // namespace audio
