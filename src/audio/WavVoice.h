#pragma once

// The effects' voice: a WAVE file read by SDL, converted to the output rate on
// the engine's background thread, and mixed as 16-bit points. Part of the audio
// engine, as the music's voice is (MidiVoice.h).

#include "audio/Voice.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace audio {

// A WAVE file's sound at the output rate: 16-bit points, mono or interleaved
// stereo.
struct WavSound {
    std::vector<std::int16_t> points;
    int channels = 1;
};
// A WAVE file read and its conversion set up, with the slow part (the
// resampling) left to `convert`. Throws sys::IoError when the bytes are no WAVE
// audio SDL can read or convert.
struct PreparedWav {
    std::function<WavSound()> convert;
    qint64 lengthMs = 0;  // as the file gives it
};
PreparedWav prepareWav(const QString& fileName, const QByteArray& bytes);
// Both steps at once.
WavSound decodeWav(const QString& fileName, const QByteArray& bytes);

// A voice for the WAVE file's bytes: read at once (throws sys::IoError when SDL
// cannot read or convert it), converted on the background thread, silent and
// started when ready if asked to play before.
std::shared_ptr<Voice> makeWavVoice(const QString& fileName, const QByteArray& bytes);

}  // namespace audio
