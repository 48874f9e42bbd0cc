#pragma once

// The music's voice: a FluidSynth synthesizer and MIDI player rendered inside
// the mixer. Part of the audio engine; only AudioEngine.cpp makes one.

#include "audio/AudioEngine.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace audio {

// Throws sys::IoError at once when there is no soundfont, or the file found is no
// soundfont; everything slow (loading the synthesizer library, the soundfont
// and the piece) happens on the engine's background thread, and the voice is
// silent until then.
// FluidSynth's player plays at most this many tracks; a file with more would
// load as silence, so it is refused with the music's error instead.
constexpr int MaxMidiTracks = 127;
// A real piece is rarely over a megabyte; a larger MIDI file is refused.
constexpr qsizetype MaxMidiFileSize = 4 * 1024 * 1024;

std::shared_ptr<Voice> makeMidiVoice(const QString& fileName, const QByteArray& bytes, codec::MidiTiming timing);

}  // namespace audio
