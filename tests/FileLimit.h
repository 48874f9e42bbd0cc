#pragma once

// A real write failure for tests: while a FileSizeLimit lives, no file of this
// process can grow beyond `bytes` (RLIMIT_FSIZE, which holds for root too), and
// a write past it fails with "File too large" instead of killing the process
// with SIGXFSZ. Unlike an injected fault it fails inside the kernel, where a
// buffered write would fail only at its flush.

#include <csignal>
#include <sys/resource.h>

namespace fixtures {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace fixtures
