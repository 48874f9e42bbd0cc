#pragma once

// The music's voice: a FluidSynth synthesizer rendered inside the mixer,
// played by our own sequencer. Part of the audio engine; only Voices.cpp makes one.

#include "audio/Voice.h"
#include "core/codec/MidiFile.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace audio {

// Throws sys::IoError at once when there is no soundfont, or the file found is no
// soundfont; everything slow (loading the synthesizer library, the soundfont
// and the piece) happens on the engine's background thread, and the voice is
// silent until then.
// The soundfont for MIDI: ZINTRA_SOUNDFONT as given, else the General MIDI
// fonts of Debian; empty when there is none.
QString soundFontPath();

std::shared_ptr<Voice> makeMidiVoice(const QByteArray& bytes, codec::MidiTiming timing);

}  // namespace audio
