#pragma once

// The sound's seams (the mechanism is core/system/Seams.h): tests watch every
// operation of every media player, and hold the device's open as a sound
// server that does not answer would.

#include "core/system/Seams.h"

#include <functional>

namespace audio {

class MediaPlayer;

struct Seams {
    // Sees every operation of every media player ("open", "play", ...).
    std::function<void(const MediaPlayer&, const char* operation)> players;
    // Runs on the opening thread before the device opens (taken when the
    // open starts).
    std::function<void()> deviceOpening;
};

inline const Seams& seams()
{
    return sys::seamSlot<Seams>();
}

using ScopedSeams = sys::ScopedSeamSet<Seams>;

}  // namespace audio
