#include "audio/AudioEngine.h"

#include "audio/MediaPlayer.h"
#include "audio/MidiVoice.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

// An effect: its points converted to the output rate on the background
// thread (resampling takes a few milliseconds a sound), kept as 16-bit in the
// file's own channels and widened while mixing. Asked to play before the
// conversion is done, it starts when it is.
class WavVoice : public Voice {
public:
    WavVoice(std::function<WavSound()> convert, qint64 sourceLengthMs)
        : converted_(std::make_shared<Converted>()), sourceLengthMs_(sourceLengthMs)
    {
        AudioEngine::instance().inBackground([converted = converted_, convert = std::move(convert)] {
            if (converted.use_count() == 1)
                return;  // the voice was closed meanwhile
            try {
                converted->sound = convert();
            } catch (const IoError&) {
                // Stays silent; SDL refused only in a way the header check could not foresee.
            }
            converted->ready.store(true, std::memory_order_release);
        });
    }

    void mix(float* out, int frames) override
    {
        if (!playing_ || !ready())
            return;
        const WavSound& sound = converted_->sound;
        const size_t count = std::min(size_t(frames), frameCount() - frame_);
        const std::int16_t* in = sound.points.data() + frame_ * size_t(sound.channels);
        constexpr float scale = 1.0f / 32768.0f;
        if (sound.channels == 1) {
            for (size_t i = 0; i < count; ++i) {
                out[2 * i] += in[i] * scale;
                out[2 * i + 1] += in[i] * scale;
            }
        } else {
            for (size_t i = 0; i < count * 2; ++i)
                out[i] += in[i] * scale;
        }
        frame_ += count;
        if (frame_ >= frameCount())
            playing_ = false;
    }
    void play() override
    {
        if (ready() && frame_ >= frameCount())
            frame_ = 0;
        playing_ = true;
    }
    void stop() override { playing_ = false; }
    void rewind() override
    {
        playing_ = false;
        frame_ = 0;
    }
    bool ready() const override { return converted_->ready.load(std::memory_order_acquire); }
    qint64 positionMs() const override
    {
        if (ready() && frame_ >= frameCount())
            return lengthMs();
        return qint64(frame_) * 1000 / OutputRate;
    }
    // From the file until it is converted, then from what is played.
    qint64 lengthMs() const override
    {
        return ready() ? qint64(frameCount()) * 1000 / OutputRate : sourceLengthMs_;
    }

private:
    struct Converted {
        std::atomic<bool> ready{false};
        WavSound sound;
    };
    std::shared_ptr<Converted> converted_;
    qint64 sourceLengthMs_;
    size_t frame_ = 0;
    bool playing_ = false;

    size_t frameCount() const { return converted_->sound.points.size() / size_t(converted_->sound.channels); }
};

}  // namespace

PreparedWav prepareWav(const QString& fileName, const QByteArray& bytes)
{
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.constData(), int(bytes.size()));
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
        throw IoError(QString::fromUtf8(SDL_GetError()), fileName);
    std::shared_ptr<Uint8> points(buffer, SDL_FreeWAV);
    // SDL_AudioCVT rather than SDL_AudioStream: the stream drops the tail of
    // resampled sounds in SDL 2.26.
    const int channels = spec.channels == 1 ? 1 : OutputChannels;
    auto cvt = std::make_shared<SDL_AudioCVT>();
    if (SDL_BuildAudioCVT(cvt.get(), spec.format, spec.channels, int(spec.freq), AUDIO_S16SYS, Uint8(channels), OutputRate) < 0)
        throw IoError(QString::fromUtf8(SDL_GetError()), fileName);
    const int frameBytes = int(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    PreparedWav prepared;
    prepared.lengthMs = frameBytes > 0 && spec.freq > 0 ? qint64(length / Uint32(frameBytes)) * 1000 / spec.freq : 0;
    prepared.convert = [points, length, cvt, channels, fileName] {
        std::vector<Uint8> work(size_t(length) * size_t(std::max(1, cvt->len_mult)));
        std::memcpy(work.data(), points.get(), length);
        cvt->buf = work.data();
        cvt->len = int(length);
        if (cvt->needed && SDL_ConvertAudio(cvt.get()) < 0)
            throw IoError(QString::fromUtf8(SDL_GetError()), fileName);
        const int converted = cvt->needed ? cvt->len_cvt : int(length);
        WavSound sound;
        sound.channels = channels;
        sound.points.resize(size_t(converted) / sizeof(std::int16_t));
        std::memcpy(sound.points.data(), work.data(), sound.points.size() * sizeof(std::int16_t));
        sound.points.resize(sound.points.size() - sound.points.size() % size_t(channels));
        return sound;
    };
    return prepared;
}

WavSound decodeWav(const QString& fileName, const QByteArray& bytes)
{
    return prepareWav(fileName, bytes).convert();
}

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

AudioEngine::~AudioEngine()
{
    // The device's thread must stop before the voices go; the background
    // thread finishes the job it is on, and the rest are dropped.
    if (opening_.valid()) {
        device_ = opening_.get().first;
    }
    closeDevice();
    {
        std::lock_guard lock(jobsMutex_);
        stopping_ = true;
    }
    jobsChanged_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void AudioEngine::inBackground(std::function<void()> job)
{
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(std::move(job));
        if (!worker_.joinable())
            worker_ = std::thread([this] { runJobs(); });
    }
    jobsChanged_.notify_one();
}

void AudioEngine::runJobs()
{
    // Below the windows and the sound device: start-up and play come first.
    setpriority(PRIO_PROCESS, id_t(gettid()), 10);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(jobsMutex_);
            jobsChanged_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        job = nullptr;
        // Loading leaves large freed blocks (the whole font read, the cut
        // made from it) that the allocator would keep; they go back now.
        std::lock_guard lock(jobsMutex_);
        if (jobs_.empty())
            malloc_trim(0);
    }
}

void AudioEngine::closeDevice()
{
    if (!device_)
        return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
}

QString AudioEngine::soundFontPath()
{
    const QString chosen = qEnvironmentVariable("ZINTRA_SOUNDFONT");
    if (!chosen.isEmpty())
        return fileExists(chosen) ? chosen : QString();
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
        if (fileExists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return {};
}

namespace {

// Initialises SDL's audio and opens the output device, started; the device, or
// nothing and SDL's error text.
std::pair<std::uint32_t, QString> openOutput(void* engine, void (*callback)(void*, std::uint8_t*, int))
{
    // SIGINT and SIGTERM must end the program as usual, not become SDL events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
    SDL_PauseAudioDevice(device, 0);
    return {device, QString()};
}

}  // namespace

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
    const auto [device, error] = opening_.valid() ? opening_.get() : openOutput(this, &AudioEngine::callback);
    if (!device)
        throw SoundDeviceError(error, QStringLiteral("audio device"));
    device_ = device;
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
    if (fileName.isEmpty())
        throw IoError(QStringLiteral("No file name given"), fileName);
    const QByteArray bytes = readWholeFile(fileName);
    std::shared_ptr<Voice> voice;
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE") {
        PreparedWav prepared = prepareWav(fileName, bytes);
        voice = std::make_shared<WavVoice>(std::move(prepared.convert), prepared.lengthMs);
    } else if (bytes.startsWith("MThd")) {
        auto timing = readMidiTiming(bytes);
        if (!timing)
            throw IoError(QStringLiteral("The MIDI file is damaged"), fileName);
        voice = makeMidiVoice(fileName, bytes, std::move(*timing));
    } else {
        throw IoError(QStringLiteral("The file is neither WAVE audio nor MIDI"), fileName);
    }
    Lock lock;
    voices_.push_back(voice);
    return voice;
}

void AudioEngine::setDevicePaused(bool paused)
{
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

void AudioEngine::callback(void* self, std::uint8_t* stream, int bytes)
{
    static_cast<AudioEngine*>(self)->render(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * OutputChannels));
}

}  // namespace platform
