#pragma once

// bench/run.sh times a start to its frames, the game's beside its reference
// window's: with ZINTRA_FIRST_FRAME_STAMP set, the wall clock when a window
// has drawn its first frame (in microseconds, as the shell's EPOCHREALTIME)
// and the calling thread's CPU time so far go to standard error as "frame
// WINDOW WALL_US CPU_US". Header only, so that the reference window takes it
// without the game's libraries.

#include <QtGlobal>
#include <cstdio>
#include <ctime>

namespace sys {

inline void stampFirstFrame(const char* window)
{
    if (!qEnvironmentVariableIsSet("ZINTRA_FIRST_FRAME_STAMP"))
        return;
    timespec wall{};
    timespec cpu{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    std::fprintf(stderr, "frame %s %lld %lld\n", window, wall.tv_sec * 1000000LL + wall.tv_nsec / 1000,
                 cpu.tv_sec * 1000000LL + cpu.tv_nsec / 1000);
    std::fflush(stderr);
}

}  // namespace sys
