/*
 * Turns the bytes of a WAVE file into a playable voice in two stages. prepareWav has SDL parse the
 * file at once, so that bad input throws to the caller, and packs the costly conversion into a
 * closure. WavVoice hands that closure to the engine's background thread and touches the result
 * only after an atomic flag says it is there. From then on mix adds the points to the output from
 * a frame position that play and rewind can set back.
 */
#include "audio/WavVoice.h"

#include "audio/AudioEngine.h"
#include "core/system/IoError.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace audio {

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
            // The voice holds a reference of its own, so a count of 1 means that nobody is left to
            // hear the result.
            if (converted.use_count() == 1)
                return;  // the voice was closed meanwhile
            try {
                converted->sound = convert();
            } catch (const std::exception&) {
                // Stays silent: SDL refused in a way the header check could not
                // foresee, or memory ran out.
            }
            // Set after a failure too: the sound is then still empty, has no frames, and the first
            // mix ends the playing. The release order pairs with the acquire in ready(), so
            // whoever sees true also sees the finished sound.
            converted->ready.store(true, std::memory_order_release);
        });
    }

    void mix(float* out, int frames) override
    {
        if (!playing_ || !ready())
            return;
        const WavSound& sound = converted_->sound;
        // frame_ advances only by what was mixed and so never passes frameCount(), which keeps
        // this unsigned subtraction from wrapping.
        const size_t count = std::min(size_t(frames), frameCount() - frame_);
        const std::int16_t* in = sound.points.data() + frame_ * size_t(sound.channels);
        constexpr float scale = 1.0f / 32768.0f;
        // The output is interleaved stereo, two floats a frame, so a mono point goes to both
        // sides. Points are added, not assigned, to keep what is already in the buffer.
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
        // A sound played to its end starts over, while one stopped midway goes on from where it
        // was. ready() has to come first, since the background thread may still be writing the
        // sound that frameCount() reads.
        if (ready() && frame_ >= frameCount())
            frame_ = 0;
        playing_ = true;
    }
    void stop() override { playing_ = false; }
    bool sounding() const override { return playing_; }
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
    qint64 lengthMs() const override { return ready() ? qint64(frameCount()) * 1000 / OutputRate : sourceLengthMs_; }

private:
    struct Converted {
        std::atomic<bool> ready{false};
        WavSound sound;
    };
    std::shared_ptr<Converted> converted_;
    qint64 sourceLengthMs_;
    size_t frame_ = 0;
    bool playing_ = false;

    // Valid only once ready() is true. Stereo has two points a frame, so 6000 points are 3000
    // frames.
    size_t frameCount() const { return converted_->sound.points.size() / size_t(converted_->sound.channels); }
};

}  // namespace

PreparedWav prepareWav(const QString& fileName, const QByteArray& bytes)
{
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.constData(), int(bytes.size()));
    // The 1 makes SDL close rw itself, on failure as well.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
        throw sys::IoError(QString::fromUtf8(SDL_GetError()), fileName);
    // The closure shares ownership of SDL's buffer, since a std::function must be copyable; the
    // last copy to go frees it, and so does the throw below.
    std::shared_ptr<Uint8> points(buffer, SDL_FreeWAV);
    // SDL_AudioCVT rather than SDL_AudioStream: the stream drops the tail of
    // resampled sounds in SDL 2.26.
    const int channels = spec.channels == 1 ? 1 : OutputChannels;
    auto cvt = std::make_shared<SDL_AudioCVT>();
    if (SDL_BuildAudioCVT(cvt.get(), spec.format, spec.channels, int(spec.freq), AUDIO_S16SYS, Uint8(channels),
                          OutputRate) < 0)
        throw sys::IoError(QString::fromUtf8(SDL_GetError()), fileName);
    const int frameBytes = int(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    PreparedWav prepared;
    // For example, 176400 bytes of 16-bit stereo at 44100 Hz are 4 bytes a frame, 44100 frames and
    // 1000 ms.
    prepared.lengthMs = frameBytes > 0 && spec.freq > 0 ? qint64(length / Uint32(frameBytes)) * 1000 / spec.freq : 0;
    prepared.convert = [points, length, cvt, channels, fileName] {
        // SDL converts in place and may need len_mult times the source length on the way, so the
        // work buffer is sized for that peak.
        std::vector<Uint8> work(size_t(length) * size_t(std::max(1, cvt->len_mult)));
        std::memcpy(work.data(), points.get(), length);
        cvt->buf = work.data();
        cvt->len = int(length);
        if (cvt->needed && SDL_ConvertAudio(cvt.get()) < 0)
            throw sys::IoError(QString::fromUtf8(SDL_GetError()), fileName);
        // len_cvt is filled in by the conversion; when none is needed, the source length is the
        // result's length.
        const int converted = cvt->needed ? cvt->len_cvt : int(length);
        WavSound sound;
        sound.channels = channels;
        sound.points.resize(size_t(converted) / sizeof(std::int16_t));
        std::memcpy(sound.points.data(), work.data(), sound.points.size() * sizeof(std::int16_t));
        // Drops a point without its partner, so that stereo holds whole frames: 7 points become 6.
        sound.points.resize(sound.points.size() - sound.points.size() % size_t(channels));
        return sound;
    };
    return prepared;
}

WavSound decodeWav(const QString& fileName, const QByteArray& bytes)
{
    // The conversion runs on the calling thread here, so its errors reach the caller, whereas
    // WavVoice turns them into silence.
    return prepareWav(fileName, bytes).convert();
}

std::shared_ptr<Voice> makeWavVoice(const QString& fileName, const QByteArray& bytes)
{
    PreparedWav prepared = prepareWav(fileName, bytes);
    return std::make_shared<WavVoice>(std::move(prepared.convert), prepared.lengthMs);
}

}  // namespace audio
