// Hands MIDI bytes that our reader accepts to FluidSynth's MIDI player and
// renders a few blocks, as the audio thread does with the music: the settings
// and calls of the music voice (sample timing, a player fed from memory, play,
// render, seek to the start, stop). The synthesizer is made once and reset
// between inputs, so that the soundfont is not loaded for every input.

#include "audio/AudioEngine.h"
#include "audio/MidiVoice.h"
#include "core/codec/MidiFile.h"

#include <QByteArray>
#include <fluidsynth.h>

namespace {

fluid_synth_t* makeSynth()
{
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", audio::OutputRate);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const QString font = audio::soundFontPath();
    if (synth && !font.isEmpty())
        fluid_synth_sfload(synth, font.toLocal8Bit().constData(), 1);
    return synth;
}

void render(fluid_synth_t* synth, fluid_player_t* player, int blocks)
{
    static float left[audio::OutputBufferFrames], right[audio::OutputBufferFrames];
    for (int i = 0; i < blocks; ++i) {
        fluid_synth_write_float(synth, audio::OutputBufferFrames, left, 0, 1, right, 0, 1);
        (void)fluid_player_get_current_tick(player);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fluid_synth_t* synth = makeSynth();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!synth || !codec::readMidiTiming(bytes))
        return 0;
    fluid_player_t* player = new_fluid_player(synth);
    if (player && fluid_player_add_mem(player, data, size) == FLUID_OK) {
        fluid_player_play(player);
        render(synth, player, 12);
        fluid_player_stop(player);
        fluid_synth_all_notes_off(synth, -1);
        fluid_player_seek(player, 0);
        fluid_player_play(player);
        render(synth, player, 4);
        fluid_player_stop(player);
    }
    if (player)
        delete_fluid_player(player);
    fluid_synth_system_reset(synth);
    return 0;
}
