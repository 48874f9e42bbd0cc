#pragma once

// The FluidSynth functions the music uses, as a table filled by dlopen and
// dlsym: the program is not linked against FluidSynth. Its header gives the
// types. Only the audio folder includes this.

#include <QString>
#include <fluidsynth.h>
#include <memory>

namespace audio {

// FluidSynth is loaded with dlopen on the background thread, the first time
// music is loaded: the library and its forty-odd dependencies would otherwise
// be loaded and relocated before the first window shows. Its header gives the
// types; the program is not linked against it.
struct Fluid {
#define ZINTRA_FLUID_FUNCTIONS(X)                                                                                      \
    X(fluid_set_log_function)                                                                                          \
    X(fluid_audio_driver_register)                                                                                     \
    X(new_fluid_settings)                                                                                              \
    X(delete_fluid_settings)                                                                                           \
    X(fluid_settings_setnum)                                                                                           \
    X(fluid_settings_setint)                                                                                           \
    X(fluid_settings_setstr)                                                                                           \
    X(new_fluid_synth)                                                                                                 \
    X(delete_fluid_synth)                                                                                              \
    X(new_fluid_defsfloader)                                                                                           \
    X(fluid_sfloader_set_callbacks)                                                                                    \
    X(fluid_synth_add_sfloader)                                                                                        \
    X(fluid_synth_sfload)                                                                                              \
    X(fluid_synth_write_float)                                                                                         \
    X(fluid_synth_get_active_voice_count)                                                                              \
    X(fluid_synth_all_notes_off)                                                                                       \
    X(fluid_synth_all_sounds_off)                                                                                      \
    X(fluid_synth_system_reset)                                                                                        \
    X(fluid_synth_noteon)                                                                                              \
    X(fluid_synth_noteoff)                                                                                             \
    X(fluid_synth_key_pressure)                                                                                        \
    X(fluid_synth_cc)                                                                                                  \
    X(fluid_synth_program_change)                                                                                      \
    X(fluid_synth_channel_pressure)                                                                                    \
    X(fluid_synth_pitch_bend)                                                                                          \
    X(fluid_synth_sysex)
#define ZINTRA_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
    ZINTRA_FLUID_FUNCTIONS(ZINTRA_FLUID_MEMBER)
#undef ZINTRA_FLUID_MEMBER
    // The OpenMP runtime's, when the library was built with one (it loads
    // a font's samples in parallel); null otherwise.
    void (*omp_set_num_threads)(int) = nullptr;
};

// The library's functions, or nothing when it cannot be loaded (the reason in
// fluidLoadFailure()). Loaded once; the handle stays open to the end.
const Fluid* fluid();
QString fluidLoadFailure();

// Deleted through the loaded library, in reverse order of making: the
// synthesizer before its settings.
struct FluidDelete {
    void operator()(fluid_settings_t* p) const { fluid()->delete_fluid_settings(p); }
    void operator()(fluid_synth_t* p) const { fluid()->delete_fluid_synth(p); }
};
template <class T>
using FluidPtr = std::unique_ptr<T, FluidDelete>;

}  // namespace audio
