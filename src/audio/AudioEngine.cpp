#include "audio/AudioEngine.h"

#include "audio/Seams.h"
#include "audio/Voices.h"
#include "core/system/Clock.h"
#include "core/system/IoError.h"
#include "core/system/Report.h"

#include <QCoreApplication>
#include <QThread>
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>

namespace audio {

// The SDL devices open now: one at the most.
static std::atomic<int> devicesOpen{0};
// Closes handed to the opening thread and not yet done.
static std::atomic<int> closingAway{0};

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

// One open in flight: its answer, handed from the opening thread to the UI
// thread.
struct AudioEngine::PendingOpen {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool told = false;  // its missed deadline was told: its failure is not told again
    std::uint32_t device = 0;
    QString error;
};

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
    if (watch_)
        watch_->stop();
    if (state_ == State::Opening) {
        // Still waiting for the server: the device is closed when it answers.
        // Nothing of SDL's is touched meanwhile, as the opening thread is in
        // it.
        closeWhenAnswered_ = true;
        return;
    }
    // SDL's audio is not closed from two threads at once: a close handed to
    // the opening thread is let finish first (for a while: one that a
    // stopped server holds is left to it, and SDL's audio with it).
    for (int waited = 0; closingAway > 0; waited += 5) {
        if (waited >= 3000) {
            state_ = State::Closed;
            heldForReopen_ = false;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (state_ == State::Open) {
        SDL_CloseAudioDevice(device_);
        --devicesOpen;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }
    if (std::exchange(heldForReopen_, false))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state_ = State::Closed;  // a lost device's SDL audio is shut down already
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
    static const bool started = SDL_Init(0) == 0;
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
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return {0, QString::fromUtf8(SDL_GetError())};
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
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return {0, error};
    }
    ++devicesOpen;
    return {device, QString()};
}

// The one thread that opens devices, for the life of the program: one open
// runs at a time, and SDL's memory for the thread (its error text) is made
// once, not at every open. Never stopped or destroyed: an open a sound server
// never answers keeps it forever.
class OpeningThread {
public:
    OpeningThread()
    {
        std::thread([this] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(mutex_);
                    posted_.wait(lock, [this] { return !jobs_.empty(); });
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                }
                job();
            }
        }).detach();
    }
    void post(std::function<void()> job)
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        posted_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> jobs_;
};

OpeningThread& openingThread()
{
    static OpeningThread* thread = new OpeningThread;
    return *thread;
}

}  // namespace

int AudioEngine::openDeviceCount()
{
    return devicesOpen;
}

void AudioEngine::openEarly()
{
    assertUiThread();
    if (state_ == State::Closed)
        startOpening();
}

void AudioEngine::startOpening()
{
    closeWhenAnswered_ = false;
    setHints();
    openingFrom_ = state_;
    state_ = State::Opening;
    auto pending = std::make_shared<PendingOpen>();
    pending_ = pending;
    openingThread().post([pending, this, held = seams().deviceOpening] {
        if (held)
            held();
        const auto [device, error] = openOutput(this, &AudioEngine::callback);
        std::unique_lock lock(pending->mutex);
        pending->device = device;
        pending->error = error;
        pending->done = true;
        pending->answered.notify_all();
        lock.unlock();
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
        QTimer::singleShot(OpenDeadlineMs, app, [this, weak = std::weak_ptr<PendingOpen>(pending)] {
            if (const std::shared_ptr<PendingOpen> p = weak.lock(); p && p == pending_)
                openMissedDeadline(p);
        });
}

std::optional<QString> AudioEngine::takeAnswer()
{
    if (state_ != State::Opening)
        return std::nullopt;
    std::uint32_t device = 0;
    QString error;
    bool told = false;
    {
        std::lock_guard lock(pending_->mutex);
        if (!pending_->done)
            return std::nullopt;
        device = pending_->device;
        error = pending_->error;
        told = pending_->told;
    }
    pending_.reset();
    if (std::exchange(closeWhenAnswered_, false)) {
        // Closed meanwhile: what the server gave is closed now.
        state_ = device ? State::Open : openingFrom_;
        device_ = device;
        closeDevice();
        return std::nullopt;
    }
    if (device) {
        // The device holds its own reference on SDL's audio now.
        if (std::exchange(heldForReopen_, false))
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state_ = State::Open;
        device_ = device;
        everOpened_ = true;
        reopenFailed_ = false;
        lastSoundMs_ = sys::monotonicMs();
        lastCallbackMs_ = sys::monotonicMs();
        quietWatches_ = 0;
        closeAsked_ = false;
        SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
        startWatching();
        return std::nullopt;
    }
    state_ = openingFrom_;
    if (state_ == State::Lost)
        startWatching();  // tried again while music should sound
    if (!everOpened_)
        return told ? std::nullopt : std::optional<QString>(error);
    // The sound server went away meanwhile: the game goes on silently and
    // tries again at the next sound.
    if (!std::exchange(reopenFailed_, true))
        sys::reportError(QStringLiteral("the sound device cannot be opened again: ") + error);
    return std::nullopt;
}

void AudioEngine::openMissedDeadline(const std::shared_ptr<PendingOpen>& pending)
{
    {
        std::lock_guard lock(pending->mutex);
        if (pending->done)
            return;  // answered: the answer is on its way to the UI thread
        pending->told = true;
    }
    // It stays in flight: a server that answers late (its session manager
    // started) still gives the game its sound, and no second open starts
    // beside it.
    const QString reason = QStringLiteral("the sound server did not answer in %1 seconds").arg(OpenDeadlineMs / 1000);
    if (!everOpened_) {
        if (onDeviceFailure)
            onDeviceFailure(reason);
    } else if (!std::exchange(reopenFailed_, true)) {
        sys::reportError(QStringLiteral("the sound device cannot be opened again: ") + reason);
    }
}

void AudioEngine::awaitAnswerWithoutEventLoop()
{
    if (state_ != State::Opening || QCoreApplication::instance())
        return;
    std::unique_lock lock(pending_->mutex);
    pending_->answered.wait(lock, [this] { return pending_->done; });
}

void AudioEngine::ensureOpen()
{
    assertUiThread();
    switch (state_) {
    case State::Open:
        return;
    case State::Opening:
        closeWhenAnswered_ = false;  // wanted again
        break;
    case State::Closed:
    case State::IdleClosed:
    case State::Lost:
        startOpening();
        break;
    }
    awaitAnswerWithoutEventLoop();
    if (const std::optional<QString> failure = takeAnswer())
        throw SoundDeviceError(*failure, QStringLiteral("audio device"));
}

void AudioEngine::wake()
{
    assertUiThread();
    if (state_ == State::IdleClosed || state_ == State::Lost)
        startOpening();
    else if (state_ == State::Opening)
        closeWhenAnswered_ = false;  // wanted again
    // With an event loop the answer is taken when it comes, never inside a
    // play: a failure told from here would run the game's handler in the
    // middle of the play that asked for the sound.
    if (QCoreApplication::instance())
        return;
    awaitAnswerWithoutEventLoop();
    if (const std::optional<QString> failure = takeAnswer(); failure && onDeviceFailure)
        onDeviceFailure(*failure);
}

void AudioEngine::startWatching()
{
    if (!QCoreApplication::instance())
        return;  // a tool without an event loop
    if (!watch_) {
        watch_ = new QTimer(QCoreApplication::instance());
        watch_->setInterval(WatchIntervalMs);
        // Nothing the watch does throws, so it needs no event boundary.
        watch_->callOnTimeout([this] { watchDevice(); });
    }
    if (!watch_->isActive())
        watch_->start();
}

void AudioEngine::watchDevice()
{
    // Two seconds without a call of the callback are twenty periods and more.
    // They are counted on the watch's own ticks, each of which saw no new
    // call: a callback that is still running (slow on a busy machine), or
    // one that waited while the UI thread held the device's lock and could
    // not tick, is no lost device.
    constexpr int QuietWatchesLost = 2000 / WatchIntervalMs;
    const std::int64_t called = lastCallbackMs_;
    if (state_ != State::Open || paused_ || inCallback_ || called != watchedCallbackMs_)
        quietWatches_ = 0;
    else
        ++quietWatches_;
    watchedCallbackMs_ = called;
    if (state_ == State::Open &&
        (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED || quietWatches_ >= QuietWatchesLost)) {
        quietWatches_ = 0;
        // The sound server went away (killed, restarted) or stopped
        // answering: SDL runs the device on as silence but will never play it
        // again. It is closed, and SDL's audio with it, so that the next open
        // connects anew.
        closeOutputAway(true);
        state_ = State::Lost;
        reopenFailed_ = false;
        if (!std::exchange(lostReported_, true))
            sys::reportError(
                QStringLiteral("the sound device was lost; it is opened again when the sound server is back"));
    }
    // Music that should play comes back as soon as the server does; an
    // effect opens the device again itself.
    const bool sounding = state_ == State::Lost && anySounding();  // no device: no audio thread to race
    if (sounding)
        startOpening();
    if (state_ != State::Open && !sounding && watch_)
        watch_->stop();
}

// SDL's close joins the device's audio thread, which waits on the sound
// server for as long as a stopped server holds it (SIGSTOP, a hung server):
// the close runs on the opening thread, behind any open and before the next,
// and the UI thread forgets the device at once. Paused first, under the
// device's lock, so that the callback never runs again; its thread takes
// the lock only around the callback, not while it waits on the server.
void AudioEngine::closeOutputAway(bool quitAudio)
{
    const std::uint32_t device = std::exchange(device_, 0);
    SDL_PauseAudioDevice(device, 1);
    ++closingAway;
    openingThread().post([device, quitAudio] {
        SDL_CloseAudioDevice(device);
        --devicesOpen;
        if (quitAudio)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        --closingAway;
    });
}

void AudioEngine::closeIfIdle()
{
    if (state_ != State::Open)
        return;
    {
        Lock lock;
        if (anySounding()) {
            closeAsked_ = false;
            return;  // something was asked to play meanwhile
        }
    }
    // The device's reference keeps SDL's audio initialised: opening again is
    // quick.
    closeOutputAway(false);
    heldForReopen_ = true;
    state_ = State::IdleClosed;
    closeAsked_ = false;
}

AudioEngine::Lock::Lock()
{
    if (AudioEngine::instance().device_)
        SDL_LockAudioDevice(AudioEngine::instance().device_);
}

AudioEngine::Lock::~Lock()
{
    if (AudioEngine::instance().device_)
        SDL_UnlockAudioDevice(AudioEngine::instance().device_);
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
    paused_ = paused;
    if (device_)
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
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
