#pragma once

// The players' seam (the mechanism is core/system/Seams.h): tests watch every
// operation of every media player through it.

#include "core/system/Seams.h"

#include <functional>

namespace audio {

class MediaPlayer;

struct Seams {
    // Sees every operation of every media player ("open", "play", ...).
    std::function<void(const MediaPlayer&, const char* operation)> players;
};

inline const Seams& seams()
{
    return sys::seamSlot<Seams>();
}

using ScopedSeams = sys::ScopedSeamSet<Seams>;

}  // namespace audio
