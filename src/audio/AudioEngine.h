#pragma once

// The one sound output of the program: an SDL audio device (48 kHz, stereo,
// float) opened on first use, and the mixer of voices run in SDL's audio
// callback. The voices come from Voices.h (WAVE effects converted on the
// background thread, MIDI rendered by FluidSynth inside the callback); the
// slow work runs on BackgroundJobs. The audio folder is the only place that
// includes SDL or FluidSynth.
//
// Who touches what:
// - device_, paused_, idleClosed_, lost_, reopenFailed_, opening_, watch_: the UI thread
//   (the thread that opens players), only. The audio thread never reads them;
//   Lock reads device_ on the UI thread.
// - voices_: changed by the UI thread under Lock (SDL's lock of the device,
//   when one is open); read by the audio thread in the callback, which SDL
//   runs under that same lock. With no device open no audio thread runs.
// - each voice's own state: see Voice (audio thread under the lock; UI thread
//   under Lock; its background preparation through its own atomics).
// - lastSoundMs_, closeAsked_: atomics, written by the audio thread, and
//   reset by the UI thread when it opens the device.
// - jobs_: BackgroundJobs, any thread may post.

#include "audio/BackgroundJobs.h"
#include "audio/Voice.h"
#include "core/system/IoError.h"

#include <QByteArray>
#include <QString>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace audio {

// What opening a player throws when there is no sound device at all (as opposed
// to a file or a soundfont that cannot be played).
class SoundDeviceError : public sys::IoError {
public:
    using sys::IoError::IoError;
};

// 43 ms at 48 kHz: an effect starts within 50 ms of its event, and the
// sound server serves 23 periods a second instead of 47. The largest block a
// voice is asked to mix.
constexpr int OutputBufferFrames = 2048;

class AudioEngine {
public:
    static AudioEngine& instance();

    // Opens the output device on first use; throws sys::IoError with the device's
    // error text when there is none.
    void ensureOpen();
    // Starts opening the device on a thread of its own, so that connecting to
    // the sound server overlaps the program's start-up; the first use takes
    // the result (and reports a missing device) as ensureOpen does.
    void openEarly();
    // Builds a voice for the file's content (WAVE or MIDI) and adds it to the mix.
    std::shared_ptr<Voice> openVoice(const QString& fileName);
    void closeVoice(const std::shared_ptr<Voice>& voice);

    // Held while the UI thread touches a voice.
    class Lock {
    public:
        Lock();
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    };

    // Renders frames into `out`; the device's callback does this. Benchmarks
    // pause the device and call it themselves.
    void render(float* out, int frames);
    void setDevicePaused(bool paused);
    // Closes the output device (it opens again on the next use); the disk
    // driver's file is complete afterwards.
    void closeDevice();
    // Silence costs the sound server as much as sound: once no voice has
    // sounded for IdleCloseMs, the device is closed (on the UI thread), and
    // the next play() opens it again before it starts. Nothing to do when
    // the device is open.
    static constexpr int IdleCloseMs = 2000;
    void wake();
    // Whether the device is open now (closed by silence or not yet opened).
    bool deviceOpen() const { return device_ != 0; }
    // How many output devices are open now: never more than one.
    static int openDeviceCount();
    // The sound backends SDL is to try, in order: PipeWire's own where PipeWire
    // runs (its socket is there), then PulseAudio, then ALSA. SDL alone would
    // take its PulseAudio backend first, which through PipeWire's PulseAudio
    // server costs the servers about ten times as much. Empty (SDL's own
    // order) without PipeWire, and when the player set SDL_AUDIODRIVER.
    static QByteArray preferredBackends();
    // Runs slow preparation of voices (converting effects, loading the
    // synthesizer) on one background thread of low priority, in order, so
    // that the windows come up first.
    void inBackground(std::function<void()> job);
    // Runs on the UI thread whenever a voice's background preparation failed
    // (see Voice::failure); the game shows why. reportBackgroundFailure() is
    // how a background job says so, from any thread.
    std::function<void()> onBackgroundFailure;
    void reportBackgroundFailure();

    ~AudioEngine();

private:
    AudioEngine() = default;
    static void callback(void* self, std::uint8_t* stream, int bytes);

    void closeIfIdle();
    void watchDevice();
    void startWatching();
    // Whether any voice sounds (see Voice::sounding); under the lock or on
    // the audio thread.
    bool anySounding() const;

    std::uint32_t device_ = 0;
    bool paused_ = false;
    bool idleClosed_ = false;  // closed by silence: wake() opens it again
    // Closed because its sound server went away, with SDL's audio shut down:
    // wake() starts both again, at once while something should sound.
    bool lost_ = false;
    bool lostReported_ = false;  // told once on standard error
    // While a device is open (or lost with something to sound), looks twice a
    // second whether SDL still has it. Owned by the application object.
    QPointer<QTimer> watch_;
    bool reopenFailed_ = false;  // told once on standard error
    // The audio thread's clock of silence, and whether it has asked the UI
    // thread to close the device.
    std::atomic<std::int64_t> lastSoundMs_{0};
    std::atomic<bool> closeAsked_{false};
    // When the audio thread last ran the callback: a device whose server went
    // away may simply stop being called.
    std::atomic<std::int64_t> lastCallbackMs_{0};
    std::future<std::pair<std::uint32_t, QString>> opening_;
    std::vector<std::shared_ptr<Voice>> voices_;
    // Last, so that it stops first: its jobs work on the voices.
    BackgroundJobs jobs_;
};

}  // namespace audio
