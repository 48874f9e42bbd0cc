/*
 * Passes closures from any posting thread to one worker through a queue guarded by a single mutex.
 * Posting, releasing and stopping each change the state under that mutex, then signal the
 * condition variable on which the worker sleeps.
 */
#include "audio/BackgroundJobs.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace audio {

BackgroundJobs::~BackgroundJobs()
{
    std::thread worker;
    {
        sys::MutexLock lock(mutex_);
        stopping_ = true;
        // Moved out so that the join runs without the mutex, which the worker needs to see the
        // stop.
        worker = std::move(worker_);
    }
    changed_.notify_all();
    if (worker.joinable())
        worker.join();
}

void BackgroundJobs::post(std::function<void()> job)
{
    {
        sys::MutexLock lock(mutex_);
        jobs_.push_back(std::move(job));
        startWorker();
    }
    changed_.notify_one();
}

void BackgroundJobs::startWorker()
{
    // Joinable stays true once started, so later posts reuse the thread.
    if (!held_ && !jobs_.empty() && !worker_.joinable())
        worker_ = std::thread([this] { run(); });
}

void BackgroundJobs::hold()
{
    sys::MutexLock lock(mutex_);
    // A job already running goes on; only the next waits.
    held_ = true;
}

void BackgroundJobs::release()
{
    {
        sys::MutexLock lock(mutex_);
        held_ = false;
        startWorker();
    }
    changed_.notify_one();
}

void BackgroundJobs::run()
{
    // On Linux a thread id here lowers this thread alone.
    if (options_.niceness != 0)
        setpriority(PRIO_PROCESS, id_t(gettid()), options_.niceness);
    for (;;) {
        std::function<void()> job;
        {
            sys::MutexLock lock(mutex_);
            while (!stopping_ && (held_ || jobs_.empty()))
                lock.wait(changed_);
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
        // Frees what the job captured before the trim, so that memory can go back too.
        job = nullptr;
        if (!options_.trimMemory)
            continue;
        sys::MutexLock lock(mutex_);
        if (jobs_.empty())
            malloc_trim(0);
    }
}

}  // namespace audio
