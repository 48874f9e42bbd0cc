#include "platform/AudioEngine.h"

#include "platform/Files.h"
#include "platform/IoError.h"
#include "platform/MediaPlayer.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fluidsynth.h>
#include <thread>

namespace platform {

namespace {

class WavVoice : public Voice {
public:
    explicit WavVoice(std::vector<float> samples) : samples_(std::move(samples)) {}

    void mix(float* out, int frames) override
    {
        if (!playing_)
            return;
        const size_t total = samples_.size() / OutputChannels;
        const size_t count = std::min(size_t(frames), total - frame_);
        const float* in = samples_.data() + frame_ * OutputChannels;
        for (size_t i = 0; i < count * OutputChannels; ++i)
            out[i] += in[i];
        frame_ += count;
        if (frame_ >= total)
            playing_ = false;
    }
    void play() override
    {
        if (frame_ >= samples_.size() / OutputChannels)
            frame_ = 0;
        playing_ = true;
    }
    void stop() override { playing_ = false; }
    void rewind() override
    {
        playing_ = false;
        frame_ = 0;
    }
    qint64 positionMs() const override { return qint64(frame_) * 1000 / OutputRate; }
    qint64 lengthMs() const override { return qint64(samples_.size() / OutputChannels) * 1000 / OutputRate; }

private:
    std::vector<float> samples_;  // interleaved stereo at the output rate
    size_t frame_ = 0;
    bool playing_ = false;
};

void quietFluid()
{
    static const bool done = [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
        return true;
    }();
    (void)done;
}

// The synthesizer renders inside our callback; its MIDI player runs on the
// sample timing source, so it advances exactly with what is rendered.
//
// Loading the soundfont and making the synthesizer take a tenth of a second
// and more, so they are done on a thread of their own while the windows come
// up: the piece is silent until they are ready and then sounds from its
// start. Everything the player was asked before (play, stop, rewind) is kept
// and applied when the synthesizer is taken over, which happens under the
// device's lock like every other operation on the voice.
class MidiVoice : public Voice {
public:
    MidiVoice(const QString& fileName, const QByteArray& bytes, MidiTiming timing)
        : bytes_(bytes), timing_(std::move(timing))
    {
        quietFluid();
        const QString font = AudioEngine::soundFontPath();
        if (font.isEmpty())
            throw IoError(QStringLiteral("No General MIDI soundfont found (install timgm6mb-soundfont or set "
                                         "ZINTRA_SOUNDFONT)"),
                          QString());
        // A file that is no soundfont at all is told at once, from its header.
        if (!fluid_is_soundfont(font.toLocal8Bit().constData()))
            throw IoError(QStringLiteral("The soundfont cannot be loaded"), font);
        left_.resize(OutputBufferFrames);
        right_.resize(OutputBufferFrames);
        loader_ = std::thread([this, font, fileName] { load(font, fileName); });
    }
    ~MidiVoice() override
    {
        if (loader_.joinable())
            loader_.join();
        delete loaded_.exchange(nullptr);
        if (player_)
            fluid_player_stop(player_.get());
    }

    void mix(float* out, int frames) override
    {
        if (!adopt())
            return;
        // Rendered while notes sound, so that released notes fade out after a
        // stop; a stopped piece whose last note has faded costs nothing.
        if (!playing_ && fluid_synth_get_active_voice_count(synth_.get()) == 0)
            return;
        for (int done = 0; done < frames;) {
            const int n = std::min(frames - done, int(left_.size()));
            std::fill_n(left_.data(), n, 0.0f);
            std::fill_n(right_.data(), n, 0.0f);
            fluid_synth_write_float(synth_.get(), n, left_.data(), 0, 1, right_.data(), 0, 1);
            for (int i = 0; i < n; ++i) {
                out[2 * (done + i)] += left_[size_t(i)];
                out[2 * (done + i) + 1] += right_[size_t(i)];
            }
            done += n;
        }
        if (playing_) {
            const int tick = fluid_player_get_current_tick(player_.get());
            if (seekPending_ && tick != lastTickBeforeSeek_)
                seekPending_ = false;
            // The player reports the end about two seconds late; the piece ends
            // when its tick reaches the last event.
            if (!seekPending_ && tick >= timing_.totalTicks) {
                fluid_player_stop(player_.get());
                playing_ = false;
                atEnd_ = true;
            }
        }
    }
    void play() override
    {
        if (atEnd_)
            rewind();
        if (playing_)
            return;
        if (adopt())
            fluid_player_play(player_.get());
        playing_ = true;
    }
    void stop() override
    {
        if (!playing_)
            return;
        if (adopt())
            fluid_player_stop(player_.get());
        playing_ = false;
    }
    void rewind() override
    {
        stop();
        if (adopt()) {
            fluid_synth_all_notes_off(synth_.get(), -1);
            lastTickBeforeSeek_ = fluid_player_get_current_tick(player_.get());
            fluid_player_seek(player_.get(), 0);
            seekPending_ = lastTickBeforeSeek_ != 0;
        }
        atEnd_ = false;
    }
    bool ready() const override { return synth_ || loaded_.load(std::memory_order_acquire); }
    qint64 positionMs() const override
    {
        if (atEnd_)
            return lengthMs();
        if (seekPending_ || !player_)
            return 0;
        const qint64 ms = qint64(timing_.ticksToMs(fluid_player_get_current_tick(player_.get())));
        return std::min(ms, lengthMs());
    }
    qint64 lengthMs() const override { return qint64(timing_.lengthMs); }

private:
    QByteArray bytes_;
    MidiTiming timing_;
    // Deleted in reverse order: the player before its synthesizer, the
    // synthesizer before its settings.
    template <class T, void (*Delete)(T*)>
    struct Deleter {
        void operator()(T* p) const { Delete(p); }
    };
    std::unique_ptr<fluid_settings_t, Deleter<fluid_settings_t, delete_fluid_settings>> settings_;
    std::unique_ptr<fluid_synth_t, Deleter<fluid_synth_t, delete_fluid_synth>> synth_;
    std::unique_ptr<fluid_player_t, Deleter<fluid_player_t, delete_fluid_player>> player_;
    std::vector<float> left_, right_;
    bool playing_ = false;  // asked to play (and, once taken over, playing)
    bool atEnd_ = false;
    bool seekPending_ = false;
    int lastTickBeforeSeek_ = 0;

    // The synthesizer as the loading thread leaves it, until it is taken over.
    struct Loaded {
        std::unique_ptr<fluid_settings_t, Deleter<fluid_settings_t, delete_fluid_settings>> settings;
        std::unique_ptr<fluid_synth_t, Deleter<fluid_synth_t, delete_fluid_synth>> synth;
        std::unique_ptr<fluid_player_t, Deleter<fluid_player_t, delete_fluid_player>> player;
    };
    std::atomic<Loaded*> loaded_{nullptr};
    std::thread loader_;

    // On the loading thread: touches nothing of the voice but loaded_. A
    // failure leaves the music silent and says why on standard error.
    void load(const QString& font, const QString& fileName)
    {
        auto loaded = std::make_unique<Loaded>();
        loaded->settings.reset(new_fluid_settings());
        fluid_settings_t* settings = loaded->settings.get();
        fluid_settings_setnum(settings, "synth.sample-rate", OutputRate);
        fluid_settings_setnum(settings, "synth.gain", 0.5);
        fluid_settings_setstr(settings, "player.timing-source", "sample");
        fluid_settings_setint(settings, "synth.threadsafe-api", 0);
        // Enough voices for a General MIDI tune; each of the default 256 costs memory.
        fluid_settings_setint(settings, "synth.polyphony", 64);
        // Only the samples of the instruments the tune selects are loaded.
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
        loaded->synth.reset(new_fluid_synth(settings));
        if (!loaded->synth || fluid_synth_sfload(loaded->synth.get(), font.toLocal8Bit().constData(), 1) == FLUID_FAILED) {
            std::fprintf(stderr, "ZINTRA: no music: The soundfont cannot be loaded: %s\n", qPrintable(font));
            return;
        }
        loaded->player.reset(new_fluid_player(loaded->synth.get()));
        if (!loaded->player
            || fluid_player_add_mem(loaded->player.get(), bytes_.constData(), size_t(bytes_.size())) != FLUID_OK) {
            std::fprintf(stderr, "ZINTRA: no music: Cannot read the MIDI file: %s\n", qPrintable(fileName));
            return;
        }
        loaded_.store(loaded.release(), std::memory_order_release);
    }

    // Takes the synthesizer over once it is loaded, applying what the player
    // was asked meanwhile; whether there is one. Runs under the device's lock.
    bool adopt()
    {
        if (synth_)
            return true;
        std::unique_ptr<Loaded> loaded(loaded_.exchange(nullptr, std::memory_order_acquire));
        if (!loaded)
            return false;
        settings_ = std::move(loaded->settings);
        synth_ = std::move(loaded->synth);
        player_ = std::move(loaded->player);
        if (playing_)
            fluid_player_play(player_.get());
        return true;
    }
};

}  // namespace

std::vector<float> decodeWav(const QString& fileName, const QByteArray& bytes)
{
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.constData(), int(bytes.size()));
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
        throw IoError(QString::fromUtf8(SDL_GetError()), fileName);
    // SDL_AudioCVT rather than SDL_AudioStream: the stream drops the tail of
    // resampled sounds in SDL 2.26.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, int(spec.freq), AUDIO_F32SYS, OutputChannels, OutputRate) < 0) {
        SDL_FreeWAV(buffer);
        throw IoError(QString::fromUtf8(SDL_GetError()), fileName);
    }
    std::vector<Uint8> work(size_t(length) * size_t(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
        throw IoError(QString::fromUtf8(SDL_GetError()), fileName);
    const int converted = cvt.needed ? cvt.len_cvt : int(length);
    std::vector<float> samples(size_t(converted) / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    samples.resize(samples.size() - samples.size() % OutputChannels);
    return samples;
}

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

AudioEngine::~AudioEngine()
{
    // The device's thread must stop before the voices go.
    closeDevice();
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

void AudioEngine::ensureOpen()
{
    if (device_)
        return;
    // SIGINT and SIGTERM must end the program as usual, not become SDL events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw SoundDeviceError(QString::fromUtf8(SDL_GetError()), QStringLiteral("audio device"));
    SDL_AudioSpec want{};
    want.freq = OutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = OutputChannels;
    want.samples = OutputBufferFrames;
    want.callback = &AudioEngine::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        const QString error = QString::fromUtf8(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw SoundDeviceError(error, QStringLiteral("audio device"));
    }
    SDL_PauseAudioDevice(device_, 0);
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
        voice = std::make_shared<WavVoice>(decodeWav(fileName, bytes));
    } else if (bytes.startsWith("MThd")) {
        auto timing = readMidiTiming(bytes);
        if (!timing)
            throw IoError(QStringLiteral("The MIDI file is damaged"), fileName);
        voice = std::make_shared<MidiVoice>(fileName, bytes, std::move(*timing));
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
