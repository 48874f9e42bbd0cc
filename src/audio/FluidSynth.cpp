#include "audio/FluidSynth.h"

#include <QString>
#include <dlfcn.h>

#ifndef ZINTRA_FLUIDSYNTH_LIBRARY
#define ZINTRA_FLUIDSYNTH_LIBRARY "libfluidsynth.so.3"
#endif

namespace audio {

static QString loadFailure;

const Fluid* fluid()
{
    static const Fluid* const loaded = []() -> const Fluid* {
        void* library = dlopen(ZINTRA_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            loadFailure =
                QStringLiteral("The synthesizer library cannot be loaded (%1)").arg(QString::fromLocal8Bit(dlerror()));
            return nullptr;
        }
        static Fluid api;
        bool complete = true;
#define ZINTRA_FLUID_RESOLVE(name)                                                                                     \
    api.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                             \
    complete = complete && api.name;
        ZINTRA_FLUID_FUNCTIONS(ZINTRA_FLUID_RESOLVE)
#undef ZINTRA_FLUID_RESOLVE
        if (!complete) {
            loadFailure = QStringLiteral("%1 lacks a function the music needs").arg(ZINTRA_FLUIDSYNTH_LIBRARY);
            return nullptr;
        }
        api.omp_set_num_threads = reinterpret_cast<void (*)(int)>(dlsym(library, "omp_set_num_threads"));
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            api.fluid_set_log_function(level, nullptr, nullptr);
        // The synthesizer renders into our mixer and needs none of its own
        // audio drivers. Registered, their settings (made by every
        // new_fluid_settings) would ask SDL for its devices from the loading
        // thread, while SDL's own threads open, close and watch them.
        const char* noDrivers[] = {nullptr};
        api.fluid_audio_driver_register(noDrivers);
        return &api;
    }();
    return loaded;
}

QString fluidLoadFailure()
{
    (void)fluid();
    return loadFailure;
}

}  // namespace audio
