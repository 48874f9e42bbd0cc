// Hands MIDI bytes that our reader accepts to the music's sequencer and
// FluidSynth's synthesizer and renders a few blocks, as the audio thread does
// with the music: the settings and calls of the music voice (the events read
// from memory, sent between blocks of the synthesizer, a rewind to the start
// with a reset of the synthesizer, played again). The synthesizer is made
// once and reset between inputs, so that the soundfont is not loaded for
// every input.

#include "audio/AudioEngine.h"
#include "audio/FluidSynth.h"
#include "audio/MidiSequencer.h"
#include "audio/MidiVoice.h"
#include "core/codec/MidiFile.h"

#include <QByteArray>

namespace {

fluid_synth_t* makeSynth(const audio::Fluid& f)
{
    fluid_settings_t* settings = f.new_fluid_settings();
    f.fluid_settings_setnum(settings, "synth.sample-rate", audio::OutputRate);
    f.fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_synth_t* synth = f.new_fluid_synth(settings);
    const QString font = audio::soundFontPath();
    if (synth && !font.isEmpty())
        f.fluid_synth_sfload(synth, font.toLocal8Bit().constData(), 1);
    return synth;
}

void render(const audio::Fluid& f, fluid_synth_t* synth, audio::MidiSequencer& sequencer, int blocks)
{
    static float left[64], right[64];
    for (int i = 0; i < blocks; ++i) {
        sequencer.sendDue(f, synth);
        f.fluid_synth_write_float(synth, 64, left, 0, 1, right, 0, 1);
        sequencer.advance(64);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const audio::Fluid* f = audio::fluid();
    static fluid_synth_t* synth = f ? makeSynth(*f) : nullptr;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto timing = codec::readMidiTiming(bytes);
    if (!synth || !timing)
        return 0;
    audio::MidiSequencer sequencer(bytes, codec::readMidiEvents(bytes), std::move(*timing), audio::OutputRate);
    render(*f, synth, sequencer, 400);
    f->fluid_synth_all_notes_off(synth, -1);
    f->fluid_synth_system_reset(synth);
    sequencer.rewind();
    render(*f, synth, sequencer, 100);
    f->fluid_synth_system_reset(synth);
    return 0;
}
