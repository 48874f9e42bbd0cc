#pragma once

#include <chrono>
#include <cstdint>

namespace sys {

// Milliseconds on the monotonic clock, which no change of the wall clock
// moves: for timeouts and repeats measured against each other. Safe on any
// thread (the audio callback reads it too).
inline std::int64_t monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace sys
