#pragma once

// Who may touch a member, written at the member: GUARDED_BY(mutex) says the
// member is read and written only with that mutex held. clang checks it
// (-Wthread-safety, in the build of the fuzz targets); other compilers read
// nothing. std::mutex carries no such marks in the standard library, so the
// mutex and its scoped lock are these.

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define ZINTRA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ZINTRA_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) ZINTRA_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY ZINTRA_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) ZINTRA_THREAD_ANNOTATION(guarded_by(x))
#define REQUIRES(...) ZINTRA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) ZINTRA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ZINTRA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) ZINTRA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))

namespace sys {

class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

private:
    std::mutex mutex_;
};

// SDL's parts (its sound and its game controllers) are started and stopped
// on two threads, the sound device's and the UI thread; SDL counts them and
// starts what they share (its events) without a lock of its own. Each start
// and stop holds this one.
inline Mutex& sdlStartLock()
{
    static Mutex lock;
    return lock;
}

// Holds a Mutex for its scope.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() RELEASE() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Lets the mutex go until `changed` is notified (or wakes spuriously),
    // and holds it again: the caller looks again at what it waits for.
    void wait(std::condition_variable_any& changed) { changed.wait(mutex_); }

private:
    Mutex& mutex_;
};

}  // namespace sys
