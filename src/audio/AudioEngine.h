#pragma once

// The one sound output of the program: an SDL audio device (48 kHz, stereo,
// float) opened on first use, and the mixer of voices run in SDL's audio
// callback. The voices come from Voices.h (WAVE effects converted on the
// background thread, MIDI rendered by FluidSynth inside the callback); the
// slow work runs on BackgroundJobs. The audio folder is the only place that
// includes SDL or FluidSynth.
//
// The device's life (DeviceLife.h) runs on the UI thread, the thread that
// opens players; the engine carries out what it asks. Every open and every
// close that may wait for the sound server runs on the engine's device
// thread, never on the UI thread: a server that does not answer (PipeWire
// without its session manager waits forever, a stopped server never lets a
// close finish) must not hold up the game. Until a device is taken the game
// plays silently.
//
// Who touches what: written at each member below.

#include "audio/BackgroundJobs.h"
#include "audio/DeviceLife.h"
#include "audio/Voice.h"
#include "core/system/IoError.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

    // Starts opening the output device when none is open or being opened, and
    // takes an answer that is there. Throws SoundDeviceError with the
    // device's error text when the first open has failed already. With an
    // event loop it never waits: the answer is taken when it comes, and a
    // failure or no answer within OpenDeadlineMs goes to onDeviceFailure (the
    // first open) or standard error (opening again). A tool without an event
    // loop waits for the answer.
    void ensureOpen();
    // Starts opening the device early, so that connecting to the sound server
    // overlaps the program's start-up.
    void openEarly();
    static constexpr int OpenDeadlineMs = 4000;
    // Runs on the UI thread when the device could not be opened the first
    // time (an error, or no answer in time), with the reason.
    std::function<void(const QString&)> onDeviceFailure;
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

    private:
        std::uint32_t device_;
    };

    // Renders frames into `out`; the device's callback does this. Benchmarks
    // pause the device and call it themselves.
    void render(float* out, int frames);
    void setDevicePaused(bool paused);
    // Closes the output device (it opens again on the next use); the disk
    // driver's file is complete afterwards.
    void closeDevice();
    // Silence costs the sound server as much as sound: once no voice has
    // sounded for IdleCloseMs, the device is closed (away from the UI thread), and
    // the next play() starts opening it again; the sound starts when it is
    // open. Nothing to do when the device is open or being opened.
    static constexpr int IdleCloseMs = 2000;
    void wake();
    // Whether the device is open now (closed by silence, lost, or not yet
    // opened or taken).
    bool deviceOpen() const { return life_.device() != 0; }
    // Whether an open is in flight.
    bool deviceOpening() const { return life_.state() == DeviceLife::State::Opening; }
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
    // Holds that preparation back until released (see BackgroundJobs::hold).
    void holdBackground() { jobs_.hold(); }
    void releaseBackground() { jobs_.release(); }
    // Runs on the UI thread whenever a voice's background preparation failed
    // (see Voice::failure); the game shows why. reportBackgroundFailure() is
    // how a background job says so, from any thread.
    std::function<void()> onBackgroundFailure;
    void reportBackgroundFailure();

    ~AudioEngine();

private:
    struct PendingOpen;

    AudioEngine();
    static void callback(void* self, std::uint8_t* stream, int bytes);

    // What the device's life asks (see DeviceLife::Actions).
    DeviceLife::Actions actions();
    void beginOpen(int open);
    void take(std::uint32_t device, bool paused);
    void watch(bool on);
    // Takes the pending open's answer when it is there. Returns the first
    // open's failure when it is to be told now.
    std::optional<QString> takeAnswer();
    // Without an event loop to deliver the answer, waits for it.
    void awaitAnswerWithoutEventLoop();
    void closeIfIdle();
    // Whether any voice sounds (see Voice::sounding); under the lock or on
    // the audio thread.
    bool anySounding() const;

    // The UI thread only. Lock reads the device on the UI thread.
    DeviceLife life_;
    bool toServer_ = true;  // the device taken plays to a sound server (DeviceLife::Look)
    // The open in flight, shared with the device thread (under its mutex).
    std::shared_ptr<PendingOpen> pending_;
    // While a device is open (or lost with something to sound), looks twice a
    // second whether SDL still has it. Owned by the application object.
    QPointer<QTimer> watch_;
    // Written by the audio thread, reset by the UI thread when it takes a
    // device: the clock of silence, and whether it has asked the UI thread
    // to close the device; when the callback last began or ended, and
    // whether it runs now (a device whose server went away may simply stop
    // being called).
    std::atomic<std::int64_t> lastSoundMs_{0};
    std::atomic<bool> closeAsked_{false};
    std::atomic<std::int64_t> lastCallbackMs_{0};
    std::atomic<bool> inCallback_{false};
    // Changed by the UI thread under Lock (SDL's lock of the device, when
    // one is open); read by the audio thread in the callback, which SDL runs
    // under that same lock. A device being opened is paused (SDL opens them
    // so) until the UI thread takes it, so its callback does not run. Each
    // voice's own state: see Voice.
    std::vector<std::shared_ptr<Voice>> voices_;
    // Any thread may post. Last, so that it stops first: its jobs work on
    // the voices.
    BackgroundJobs jobs_;
};

}  // namespace audio
