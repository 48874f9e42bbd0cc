#pragma once

// A voice of the mixer: one player's sound (an effect or the music), in the
// output format every voice renders.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace audio {

// The rate PipeWire and most sound cards run at: a stream at any other rate is
// resampled by the server, and through PipeWire its periods then come
// unevenly (one in about eleven twice as late), which held an effect up to
// 85 ms.
constexpr int OutputRate = 48000;
constexpr int OutputChannels = 2;

class Voice {
public:
    virtual ~Voice() = default;
    // Called on the audio thread with the engine's lock held: adds this voice's
    // sound into `out` (interleaved stereo).
    virtual void mix(float* out, int frames) = 0;
    // The rest is called on the UI thread, with the engine's lock held.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void rewind() = 0;
    virtual qint64 positionMs() const = 0;
    virtual qint64 lengthMs() const = 0;
    // Starts its slow preparation in the background when it has not started
    // yet: the music's synthesizer, which loads only when the music is
    // wanted (play() prepares too). An effect is converted as it opens.
    virtual void prepare() {}
    // Whether it can sound now: music is silent until its synthesizer has
    // loaded, an effect until it is converted (in the background, a moment
    // after opening).
    virtual bool ready() const { return true; }
    // Whether its preparation has started and not yet ended (in readiness or
    // failure).
    virtual bool preparing() const { return false; }
    // Whether it sounds now or is about to (asked to play, or notes still
    // fading): while no voice does, the device may be closed.
    virtual bool sounding() const = 0;
    // Why it will never sound, when that was found after it opened (on the
    // background thread: a damaged soundfont, no synthesizer library, memory).
    virtual std::optional<QString> failure() const { return std::nullopt; }
};

}  // namespace audio
