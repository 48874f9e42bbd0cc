#pragma once

// The voice for a file: its content (not its name) says whether it is WAVE
// audio or MIDI, and what the game refuses to play is refused here, before
// anything slow starts.

#include "audio/Voice.h"

#include <QString>
#include <memory>

namespace audio {

// FluidSynth's player plays at most this many tracks; a file with more would
// load as silence, so it is refused with the music's error instead.
constexpr int MaxMidiTracks = 127;
// A real piece is rarely over a megabyte, and the game's effects are a few
// kilobytes: a larger file of any kind is refused before it is read whole.
constexpr qsizetype MaxFileSize = 4 * 1024 * 1024;

// Reads the file and builds its voice (WavVoice.h, MidiVoice.h); throws
// sys::IoError naming the file when it cannot be read, is neither WAVE audio
// nor MIDI, or is refused.
std::shared_ptr<Voice> makeVoice(const QString& fileName);

}  // namespace audio
