#include "audio/AudioEngine.h"

#include "audio/Voices.h"
#include "core/system/IoError.h"
#include "core/system/Report.h"

#include <QCoreApplication>
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <unistd.h>
#include <tuple>
#include <utility>

namespace audio {

// The SDL devices open now: one at the most.
static std::atomic<int> devicesOpen{0};

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

AudioEngine::~AudioEngine()
{
    // The device's thread must stop before the voices go; the background
    // thread (jobs_, destroyed first) finishes the job it is on, and the rest
    // are dropped.
    if (opening_.valid()) {
        device_ = opening_.get().first;
    }
    closeDevice();
}

void AudioEngine::inBackground(std::function<void()> job)
{
    jobs_.post(std::move(job));
}

void AudioEngine::closeDevice()
{
    if (watch_)
        watch_->stop();
    lost_ = false;  // SDL's audio is shut down already
    if (idleClosed_) {
        idleClosed_ = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!device_)
        return;
    SDL_CloseAudioDevice(device_);
    --devicesOpen;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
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

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Opens the output device of SDL's initialised audio, started; the device, or
// 0 (SDL_GetError says why).
std::uint32_t openDevice(void* engine, void (*callback)(void*, std::uint8_t*, int))
{
    SDL_AudioSpec want{};
    want.freq = OutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = OutputChannels;
    want.samples = OutputBufferFrames;
    want.callback = callback;
    want.userdata = engine;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device)
        ++devicesOpen;
    return device;
}

// Initialises SDL's audio and opens the output device, started; the device, or
// nothing and SDL's error text.
std::pair<std::uint32_t, QString> openOutput(void* engine, void (*callback)(void*, std::uint8_t*, int))
{
    // SIGINT and SIGTERM must end the program as usual, not become SDL events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (const QByteArray backends = AudioEngine::preferredBackends(); !backends.isEmpty())
        SDL_SetHint(SDL_HINT_AUDIODRIVER, backends.constData());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return {0, QString::fromUtf8(SDL_GetError())};
    const SDL_AudioDeviceID device = openDevice(engine, callback);
    if (!device) {
        const QString error = QString::fromUtf8(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return {0, error};
    }
    SDL_PauseAudioDevice(device, 0);
    return {device, QString()};
}

}  // namespace

int AudioEngine::openDeviceCount()
{
    return devicesOpen;
}

void AudioEngine::openEarly()
{
    if (device_ || opening_.valid())
        return;
    opening_ = std::async(std::launch::async, openOutput, this, &AudioEngine::callback);
}

void AudioEngine::ensureOpen()
{
    if (device_)
        return;
    if (idleClosed_ || lost_) {
        // Closed by silence: opened again the one way there is, so that the
        // device is one device (a fresh open here would leave it marked as
        // closed, and the next play would open a second one beside it).
        wake();
        if (!device_)
            throw SoundDeviceError(QStringLiteral("The sound device cannot be opened again"),
                                   QStringLiteral("audio device"));
        return;
    }
    const auto [device, error] = opening_.valid() ? opening_.get() : openOutput(this, &AudioEngine::callback);
    if (!device)
        throw SoundDeviceError(error, QStringLiteral("audio device"));
    lastSoundMs_ = nowMs();
    lastCallbackMs_ = nowMs();
    closeAsked_ = false;
    device_ = device;
    startWatching();
}

void AudioEngine::wake()
{
    if (!idleClosed_ && !lost_)
        return;
    lastSoundMs_ = nowMs();
    // After silence SDL's audio is still there; after a lost server it starts
    // anew, with a new connection.
    SDL_AudioDeviceID device = 0;
    QString error;
    if (lost_) {
        std::tie(device, error) = openOutput(this, &AudioEngine::callback);
    } else {
        device = openDevice(this, &AudioEngine::callback);
        if (!device)
            error = QString::fromUtf8(SDL_GetError());
    }
    if (!device) {
        // The sound server went away meanwhile: the game goes on silently and
        // tries again at the next sound.
        if (!std::exchange(reopenFailed_, true))
            sys::reportError(QStringLiteral("the sound device cannot be opened again: ") + error);
        return;
    }
    reopenFailed_ = false;
    idleClosed_ = false;
    lost_ = false;
    lastCallbackMs_ = nowMs();
    device_ = device;
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    startWatching();
}

void AudioEngine::startWatching()
{
    if (!QCoreApplication::instance())
        return;  // a tool without an event loop
    if (!watch_) {
        watch_ = new QTimer(QCoreApplication::instance());
        watch_->setInterval(500);
        // Nothing the watch does throws, so it needs no event boundary.
        watch_->callOnTimeout([this] { watchDevice(); });
    }
    if (!watch_->isActive())
        watch_->start();
}

void AudioEngine::watchDevice()
{
    // Two seconds without a call of the callback are twenty periods and more.
    constexpr std::int64_t SilentCallbackMs = 2000;
    if (device_ &&
        (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED ||
         (!paused_ && nowMs() - lastCallbackMs_ > SilentCallbackMs))) {
        // The sound server went away (killed, restarted): SDL runs the device
        // on as silence but will never play it again. It is closed, and SDL's
        // audio with it, so that the next open connects anew.
        SDL_CloseAudioDevice(device_);
        --devicesOpen;
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        lost_ = true;
        reopenFailed_ = false;
        if (!std::exchange(lostReported_, true))
            sys::reportError(
                QStringLiteral("the sound device was lost; it is opened again when the sound server is back"));
    }
    // Music that should play comes back as soon as the server does; an
    // effect opens the device again itself.
    const bool sounding = lost_ && anySounding();  // no device: no audio thread to race
    if (sounding)
        wake();
    if (!device_ && !(lost_ && sounding) && watch_)
        watch_->stop();
}

void AudioEngine::closeIfIdle()
{
    if (!device_)
        return;  // opened early and not yet taken: asked again once it is
    {
        Lock lock;
        if (anySounding()) {
            closeAsked_ = false;
            return;  // something was asked to play meanwhile
        }
    }
    // SDL's audio subsystem stays initialised: opening again is quick.
    SDL_CloseAudioDevice(device_);
    --devicesOpen;
    device_ = 0;
    idleClosed_ = true;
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
    ensureOpen();
    std::shared_ptr<Voice> voice = makeVoice(fileName);
    Lock lock;
    voices_.push_back(voice);
    return voice;
}

void AudioEngine::setDevicePaused(bool paused)
{
    paused_ = paused;
    if (device_)
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioEngine::closeVoice(const std::shared_ptr<Voice>& voice)
{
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
    engine->lastCallbackMs_ = nowMs();
    engine->render(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * OutputChannels));
    const std::int64_t now = nowMs();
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
