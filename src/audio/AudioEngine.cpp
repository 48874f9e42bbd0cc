#include "audio/AudioEngine.h"

#include "audio/Seams.h"
#include "audio/Voices.h"
#include "core/system/Clock.h"
#include "core/system/Guarded.h"
#include "core/system/IoError.h"
#include "core/system/Report.h"

#include <QCoreApplication>
#include <QThread>
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>

namespace audio {

// The SDL devices open now: one at the most.
static std::atomic<int> devicesOpen{0};
// Closes handed to the device thread and not yet done.
static std::atomic<int> closingAway{0};

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

// One open in flight: its answer, handed from the device thread to the UI
// thread.
struct AudioEngine::PendingOpen {
    explicit PendingOpen(int number) : open(number) {}
    const int open;  // its number, as the device's life counts them
    sys::Mutex mutex;
    std::condition_variable_any answered;
    bool done GUARDED_BY(mutex) = false;
    std::uint32_t device GUARDED_BY(mutex) = 0;
    QString error GUARDED_BY(mutex);
};

AudioEngine::AudioEngine() : life_(actions()) {}

AudioEngine::~AudioEngine()
{
    // The device's thread must stop before the voices go; the background
    // thread (jobs_, destroyed first) finishes the job it is on, and the rest
    // are dropped.
    closeDevice();
}

// The device's state belongs to the UI thread (see the header): a call from
// another thread is a fault, stopped in builds with assertions. A tool
// without an application runs on its one thread.
static void assertUiThread()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

void AudioEngine::inBackground(std::function<void()> job)
{
    jobs_.post(std::move(job));
}

void AudioEngine::closeDevice()
{
    assertUiThread();
    life_.close();
}

void AudioEngine::reportBackgroundFailure()
{
    if (!QCoreApplication::instance())
        return;  // a tool without an event loop
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (const auto& handler = AudioEngine::instance().onBackgroundFailure)
                handler();
        },
        Qt::QueuedConnection);
}

QByteArray AudioEngine::preferredBackends()
{
    if (qEnvironmentVariableIsSet("SDL_AUDIODRIVER"))
        return {};  // the player's choice
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QByteArray remote = qgetenv("PIPEWIRE_REMOTE");
    if (remote.isEmpty())
        remote = "pipewire-0";
    const QByteArray socket = remote.startsWith('/') ? remote : runtime + '/' + remote;
    if ((runtime.isEmpty() && !remote.startsWith('/')) || ::access(socket.constData(), F_OK) != 0)
        return {};  // no PipeWire here: SDL's own order (PulseAudio, then ALSA, ...)
    return QByteArrayLiteral("pipewire,pulseaudio,alsa");
}

namespace {

// SDL's start and its hints for the audio, on the UI thread before an open
// starts: SDL's hints are not safe to change beside a thread that reads them
// (the WAVE decoder reads them on the UI thread), and SDL's first start adds
// one (its timer's), so it is done here once.
void setHints()
{
    static const bool started = [] {
        sys::MutexLock lock(sys::sdlStartLock());
        return SDL_Init(0) == 0;
    }();
    Q_UNUSED(started);
    // SIGINT and SIGTERM must end the program as usual, not become SDL events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (const QByteArray backends = AudioEngine::preferredBackends(); !backends.isEmpty())
        SDL_SetHint(SDL_HINT_AUDIODRIVER, backends.constData());
}

// Initialises SDL's audio (one more reference, when it runs already) and opens
// the output device, paused (as SDL opens every device); the device, or
// nothing and SDL's error text.
std::pair<std::uint32_t, QString> openOutput(void* engine, void (*callback)(void*, std::uint8_t*, int))
{
    {
        sys::MutexLock lock(sys::sdlStartLock());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return {0, QString::fromUtf8(SDL_GetError())};
    }
    SDL_AudioSpec want{};
    want.freq = OutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = OutputChannels;
    want.samples = OutputBufferFrames;
    want.callback = callback;
    want.userdata = engine;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        const QString error = QString::fromUtf8(SDL_GetError());
        sys::MutexLock lock(sys::sdlStartLock());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return {0, error};
    }
    ++devicesOpen;
    return {device, QString()};
}

// The one thread that opens and closes devices, for the life of the program:
// one open or close runs at a time, and SDL's memory for the thread (its
// error text) is made once. Never stopped or destroyed: an open a sound
// server never answers keeps it forever.
BackgroundJobs& deviceThread()
{
    static BackgroundJobs* thread = new BackgroundJobs({.niceness = 0, .trimMemory = false});
    return *thread;
}

// Closes a device and drops references on SDL's audio.
void closeOutput(std::uint32_t device, int audioReferences)
{
    if (device) {
        SDL_CloseAudioDevice(device);
        --devicesOpen;
    }
    sys::MutexLock lock(sys::sdlStartLock());
    for (int i = 0; i < audioReferences; ++i)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

int AudioEngine::openDeviceCount()
{
    return devicesOpen;
}

DeviceLife::Actions AudioEngine::actions()
{
    return {
        .beginOpen = [this](int open) { beginOpen(open); },
        .take = [this](DeviceId device, bool paused) { take(device, paused); },
        // SDL's close joins the device's audio thread, which waits on the
        // sound server for as long as a stopped server holds it (SIGSTOP, a
        // hung server): the close runs on the device thread, behind any open
        // and before the next. Paused first, under the device's lock, so that
        // the callback never runs again; its thread takes the lock only
        // around the callback, not while it waits on the server.
        .closeAway =
            [](DeviceId device, int references) {
                if (device)
                    SDL_PauseAudioDevice(device, 1);
                ++closingAway;
                deviceThread().post([device, references] {
                    closeOutput(device, references);
                    --closingAway;
                });
            },
        // SDL's audio is not closed from two threads at once: a close handed
        // to the device thread is let finish first (for a while: one that a
        // stopped server holds is left to it, and SDL's audio with it).
        .closeNow =
            [](DeviceId device, int references) {
                for (int waited = 0; closingAway > 0; waited += 5) {
                    if (waited >= 3000)
                        return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                closeOutput(device, references);
            },
        .watch = [this](bool on) { watch(on); },
        .sounding = [this] { return anySounding(); },  // no device: no audio thread to race
        .report = [](const QString& text) { sys::reportError(text); },
    };
}

void AudioEngine::openEarly()
{
    assertUiThread();
    life_.openEarly();
}

void AudioEngine::beginOpen(int open)
{
    setHints();
    auto pending = std::make_shared<PendingOpen>(open);
    pending_ = pending;
    deviceThread().post([pending, this, held = seams().deviceOpening] {
        if (held)
            held();
        const auto [device, error] = openOutput(this, &AudioEngine::callback);
        {
            sys::MutexLock lock(pending->mutex);
            pending->device = device;
            pending->error = error;
            pending->done = true;
        }
        pending->answered.notify_all();
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [] {
                    AudioEngine& engine = AudioEngine::instance();
                    if (const std::optional<QString> failure = engine.takeAnswer(); failure && engine.onDeviceFailure)
                        engine.onDeviceFailure(*failure);
                },
                Qt::QueuedConnection);
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(OpenDeadlineMs, app, [this, open] {
            // An answer that came just now is taken first: it was no missed
            // deadline.
            std::optional<QString> failure = takeAnswer();
            if (!failure)
                failure = life_.deadlinePassed(
                    open, QStringLiteral("the sound server did not answer in %1 seconds").arg(OpenDeadlineMs / 1000));
            if (failure && onDeviceFailure)
                onDeviceFailure(*failure);
        });
}

void AudioEngine::take(std::uint32_t device, bool paused)
{
    // Asked here, where no start or stop of SDL's audio runs beside.
    const char* driver = SDL_GetCurrentAudioDriver();
    toServer_ = !driver || (std::strcmp(driver, "disk") != 0 && std::strcmp(driver, "dummy") != 0);
    lastSoundMs_ = sys::monotonicMs();
    lastCallbackMs_ = sys::monotonicMs();
    closeAsked_ = false;
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

std::optional<QString> AudioEngine::takeAnswer()
{
    if (!pending_)
        return std::nullopt;
    std::uint32_t device = 0;
    QString error;
    {
        sys::MutexLock lock(pending_->mutex);
        if (!pending_->done)
            return std::nullopt;
        device = pending_->device;
        error = pending_->error;
    }
    const int open = std::exchange(pending_, nullptr)->open;
    return life_.answered(open, device, error);
}

void AudioEngine::awaitAnswerWithoutEventLoop()
{
    if (!pending_ || QCoreApplication::instance())
        return;
    sys::MutexLock lock(pending_->mutex);
    while (!pending_->done)
        lock.wait(pending_->answered);
}

void AudioEngine::ensureOpen()
{
    assertUiThread();
    life_.ensureOpen();
    awaitAnswerWithoutEventLoop();
    if (const std::optional<QString> failure = takeAnswer())
        throw SoundDeviceError(*failure, QStringLiteral("audio device"));
}

void AudioEngine::wake()
{
    assertUiThread();
    life_.wake();
    // With an event loop the answer is taken when it comes, never inside a
    // play: a failure told from here would run the game's handler in the
    // middle of the play that asked for the sound.
    if (QCoreApplication::instance())
        return;
    awaitAnswerWithoutEventLoop();
    if (const std::optional<QString> failure = takeAnswer(); failure && onDeviceFailure)
        onDeviceFailure(*failure);
}

void AudioEngine::watch(bool on)
{
    if (!on) {
        if (watch_)
            watch_->stop();
        return;
    }
    if (!QCoreApplication::instance())
        return;  // a tool without an event loop
    if (!watch_) {
        watch_ = new QTimer(QCoreApplication::instance());
        watch_->setInterval(DeviceLife::WatchIntervalMs);
        // Nothing the watch does throws, so it needs no event boundary.
        watch_->callOnTimeout([this] {
            const std::uint32_t device = life_.device();
            life_.watched({.stopped = device && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED,
                           .callbackMs = lastCallbackMs_,
                           .inCallback = inCallback_,
                           .toServer = toServer_});
        });
    }
    if (!watch_->isActive())
        watch_->start();
}

void AudioEngine::closeIfIdle()
{
    if (life_.state() != DeviceLife::State::Open)
        return;
    {
        Lock lock;
        if (anySounding()) {
            closeAsked_ = false;
            return;  // something was asked to play meanwhile
        }
    }
    life_.silent();
    closeAsked_ = false;
}

AudioEngine::Lock::Lock() : device_(AudioEngine::instance().life_.device())
{
    if (device_)
        SDL_LockAudioDevice(device_);
}

AudioEngine::Lock::~Lock()
{
    if (device_)
        SDL_UnlockAudioDevice(device_);
}

std::shared_ptr<Voice> AudioEngine::openVoice(const QString& fileName)
{
    assertUiThread();
    ensureOpen();
    std::shared_ptr<Voice> voice = makeVoice(fileName);
    Lock lock;
    voices_.push_back(voice);
    return voice;
}

void AudioEngine::setDevicePaused(bool paused)
{
    assertUiThread();
    life_.setPaused(paused);
    if (const std::uint32_t device = life_.device())
        SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

void AudioEngine::closeVoice(const std::shared_ptr<Voice>& voice)
{
    assertUiThread();
    Lock lock;
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void AudioEngine::render(float* out, int frames)
{
    std::fill_n(out, frames * OutputChannels, 0.0f);
    for (const auto& v : voices_)
        v->mix(out, frames);
    for (int i = 0; i < frames * OutputChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

bool AudioEngine::anySounding() const
{
    return std::any_of(voices_.begin(), voices_.end(), [](const auto& v) { return v->sounding(); });
}

void AudioEngine::callback(void* self, std::uint8_t* stream, int bytes)
{
    auto* engine = static_cast<AudioEngine*>(self);
    engine->inCallback_ = true;
    engine->lastCallbackMs_ = sys::monotonicMs();
    engine->render(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * OutputChannels));
    const std::int64_t now = sys::monotonicMs();
    engine->lastCallbackMs_ = now;
    engine->inCallback_ = false;
    if (engine->anySounding() || engine->lastSoundMs_ == 0) {
        engine->lastSoundMs_ = now;
        return;
    }
    // Closing joins this thread, so the UI thread does it; a tool without an
    // event loop keeps its device open.
    if (now - engine->lastSoundMs_ >= IdleCloseMs && QCoreApplication::instance() &&
        !engine->closeAsked_.exchange(true))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { AudioEngine::instance().closeIfIdle(); }, Qt::QueuedConnection);
}

}  // namespace audio
