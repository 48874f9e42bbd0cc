#include "audio/MidiVoice.h"

#include "audio/AudioEngine.h"
#include "audio/FluidSynth.h"
#include "core/codec/SoundFont.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "core/system/Report.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace audio {

QString soundFontPath()
{
    const QString chosen = qEnvironmentVariable("ZINTRA_SOUNDFONT");
    if (!chosen.isEmpty())
        return chosen;
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
        if (sys::fileExists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return {};
}

namespace {

// The cut-down soundfont is handed to FluidSynth from memory, under a name no
// file has. Only the background thread loads fonts, so one pointer per thread
// carries the bytes from the load call to the loader's open callback.
constexpr char CutFontName[] = "zintra:cut-soundfont";
thread_local const QByteArray* fontInMemory = nullptr;

struct MemoryFile {
    QByteArray bytes;
    qint64 pos = 0;
};
void* memoryOpen(const char* name)
{
    if (!fontInMemory || std::strcmp(name, CutFontName) != 0)
        return nullptr;
    return new MemoryFile{*fontInMemory};
}
int memoryRead(void* buffer, fluid_long_long_t count, void* handle)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (count < 0 || count > file->bytes.size() - file->pos)
        return FLUID_FAILED;
    std::memcpy(buffer, file->bytes.constData() + file->pos, size_t(count));
    file->pos += count;
    return FLUID_OK;
}
int memorySeek(void* handle, fluid_long_long_t offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const qint64 base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? file->pos : file->bytes.size();
    if (base + offset < 0 || base + offset > file->bytes.size())
        return FLUID_FAILED;
    file->pos = base + offset;
    return FLUID_OK;
}
fluid_long_long_t memoryTell(void* handle)
{
    return static_cast<MemoryFile*>(handle)->pos;
}
int memoryClose(void* handle)
{
    delete static_cast<MemoryFile*>(handle);
    return FLUID_OK;
}

// The synthesizer as the background thread leaves it, until the voice takes it over.
struct Loaded {
    FluidPtr<fluid_settings_t> settings;
    FluidPtr<fluid_synth_t> synth;
    FluidPtr<fluid_player_t> player;
};

// Shared by the voice and its loading job, so that either may end first. A
// load that fails leaves its reason, written before `failed` is set.
struct Handover {
    std::atomic<Loaded*> loaded{nullptr};
    QString failure;
    std::atomic<bool> failed{false};
    ~Handover() { delete loaded.exchange(nullptr); }
};

// Loads the synthesizer for one piece: the soundfont cut down to the programs
// the piece selects (the whole font when it cannot be cut), the chorus only
// when something can send to it (an idle chorus costs a tenth of the
// rendering and sounds nothing). A failure leaves the music silent and
// returns why.
std::optional<QString> load(Handover& handover, const QString& font, const QString& fileName, const QByteArray& bytes,
                            const codec::MidiTiming& timing)
{
    const Fluid* f = fluid();
    if (!f)
        return fluidLoadFailure();
    std::optional<codec::SoundFontCut> cut;
    {
        QFile file(font);
        if (file.open(QIODevice::ReadOnly)) {
            // Mapped, not read: the whole font's pages are dropped again once cut.
            if (const uchar* mapped = file.map(0, file.size())) {
                std::bitset<128> programs = timing.programs;
                programs.set(0);  // every channel starts on program 0
                cut = codec::cutSoundFont(QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()), programs);
            }
        }
    }
    auto loaded = std::make_unique<Loaded>();
    loaded->settings.reset(f->new_fluid_settings());
    fluid_settings_t* settings = loaded->settings.get();
    f->fluid_settings_setnum(settings, "synth.sample-rate", OutputRate);
    f->fluid_settings_setnum(settings, "synth.gain", 0.5);
    f->fluid_settings_setstr(settings, "player.timing-source", "sample");
    f->fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    // Enough voices for a General MIDI tune; each of the default 256 costs memory.
    f->fluid_settings_setint(settings, "synth.polyphony", 64);
    f->fluid_settings_setint(settings, "synth.chorus.active", !cut || cut->zonesSendToChorus || timing.sendsToChorus);
    // The whole font loads only the samples of the instruments the tune
    // selects, when it selects them; a cut font holds no others.
    f->fluid_settings_setint(settings, "synth.dynamic-sample-loading", cut ? 0 : 1);
    loaded->synth.reset(f->new_fluid_synth(settings));
    if (!loaded->synth)
        return QStringLiteral("The synthesizer cannot start: not enough memory");
    bool fontLoaded = false;
    if (loaded->synth && cut) {
        fluid_sfloader_t* loader = f->new_fluid_defsfloader(settings);
        if (loader) {
            f->fluid_sfloader_set_callbacks(loader, memoryOpen, memoryRead, memorySeek, memoryTell, memoryClose);
            f->fluid_synth_add_sfloader(loaded->synth.get(), loader);
            fontInMemory = &cut->bytes;
            fontLoaded = f->fluid_synth_sfload(loaded->synth.get(), CutFontName, 1) != FLUID_FAILED;
            fontInMemory = nullptr;
        }
    } else if (loaded->synth) {
        fontLoaded = f->fluid_synth_sfload(loaded->synth.get(), font.toLocal8Bit().constData(), 1) != FLUID_FAILED;
    }
    cut.reset();
    if (!fontLoaded)
        return QStringLiteral("The soundfont cannot be loaded: ") + font;
    loaded->player.reset(f->new_fluid_player(loaded->synth.get()));
    if (!loaded->player ||
        f->fluid_player_add_mem(loaded->player.get(), bytes.constData(), size_t(bytes.size())) != FLUID_OK)
        return QStringLiteral("Cannot read the MIDI file: ") + fileName;
    // The player reads the piece the first time it runs, which is inside the
    // rendering: a large piece would hold the audio callback (and the lock
    // the game waits on) for as long as that takes. It runs once here
    // instead, for one short block; what that started is silenced and the
    // player goes back to the start, ready to play from the callback.
    {
        std::array<float, 64> left{}, right{};
        f->fluid_player_play(loaded->player.get());
        f->fluid_synth_write_float(loaded->synth.get(), int(left.size()), left.data(), 0, 1, right.data(), 0, 1);
        f->fluid_player_stop(loaded->player.get());
        f->fluid_synth_all_sounds_off(loaded->synth.get(), -1);
        f->fluid_player_seek(loaded->player.get(), 0);
    }
    handover.loaded.store(loaded.release(), std::memory_order_release);
    return std::nullopt;
}

// The loading job: a failure (memory running out included) is left for the
// voice and the engine is told, on the UI thread.
void loadOrFail(Handover& handover, const QString& font, const QString& fileName, const QByteArray& bytes,
                const codec::MidiTiming& timing)
{
    std::optional<QString> failure;
    try {
        failure = load(handover, font, fileName, bytes, timing);
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("Not enough memory for the music");
    }
    if (!failure)
        return;
    handover.failure = *failure;
    handover.failed.store(true, std::memory_order_release);
    AudioEngine::instance().reportBackgroundFailure();
}

// The synthesizer renders inside our callback; its MIDI player runs on the
// sample timing source, so it advances exactly with what is rendered.
//
// The piece is silent until the background thread has loaded the synthesizer
// and then sounds from its start. Everything the player was asked before
// (play, stop, rewind) is kept and applied when the synthesizer is taken
// over, which happens under the device's lock like every other operation on
// the voice.
class MidiVoice : public Voice {
public:
    MidiVoice(const QString& fileName, const QByteArray& bytes, codec::MidiTiming timing)
        : timing_(std::move(timing)), handover_(std::make_shared<Handover>())
    {
        const QString font = soundFontPath();
        if (font.isEmpty())
            throw sys::IoError(QStringLiteral("No General MIDI soundfont found (install timgm6mb-soundfont or set "
                                              "ZINTRA_SOUNDFONT)"),
                               QString());
        // The player's own choice, named as what it is not.
        if (!sys::fileExists(font))
            throw sys::IoError(QStringLiteral("ZINTRA_SOUNDFONT names no soundfont file"), font);
        // A file that is no soundfont at all is told at once, from its header.
        const QByteArray head = sys::readFileHead(font, 12);
        if (!head.startsWith("RIFF") || (head.mid(8) != "sfbk" && head.mid(8) != "DLS "))
            throw sys::IoError(QStringLiteral("The soundfont cannot be loaded"), font);
        left_.resize(OutputBufferFrames);
        right_.resize(OutputBufferFrames);
        AudioEngine::instance().inBackground([handover = handover_, font, fileName, bytes, timing = timing_] {
            if (handover.use_count() > 1)  // not when the voice was closed meanwhile
                loadOrFail(*handover, font, fileName, bytes, timing);
        });
    }
    ~MidiVoice() override
    {
        if (player_)
            fluid()->fluid_player_stop(player_.get());
    }

    void mix(float* out, int frames) override
    {
        if (!adopt())
            return;
        const Fluid* f = fluid();
        // Rendered while notes sound, so that released notes fade out after a
        // stop; a stopped piece whose last note has faded costs nothing.
        if (!playing_ && f->fluid_synth_get_active_voice_count(synth_.get()) == 0)
            return;
        for (int done = 0; done < frames;) {
            const int n = std::min(frames - done, int(left_.size()));
            std::fill_n(left_.data(), n, 0.0f);
            std::fill_n(right_.data(), n, 0.0f);
            f->fluid_synth_write_float(synth_.get(), n, left_.data(), 0, 1, right_.data(), 0, 1);
            for (int i = 0; i < n; ++i) {
                out[2 * (done + i)] += left_[size_t(i)];
                out[2 * (done + i) + 1] += right_[size_t(i)];
            }
            done += n;
        }
        if (playing_) {
            const int tick = f->fluid_player_get_current_tick(player_.get());
            if (seekPending_ && tick != lastTickBeforeSeek_)
                seekPending_ = false;
            // The player reports the end about two seconds late; the piece ends
            // when its tick reaches the last event.
            if (!seekPending_ && tick >= timing_.totalTicks) {
                f->fluid_player_stop(player_.get());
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
            fluid()->fluid_player_play(player_.get());
        playing_ = true;
    }
    void stop() override
    {
        if (!playing_)
            return;
        if (adopt())
            fluid()->fluid_player_stop(player_.get());
        playing_ = false;
    }
    void rewind() override
    {
        stop();
        if (adopt()) {
            const Fluid* f = fluid();
            f->fluid_synth_all_notes_off(synth_.get(), -1);
            lastTickBeforeSeek_ = f->fluid_player_get_current_tick(player_.get());
            f->fluid_player_seek(player_.get(), 0);
            seekPending_ = lastTickBeforeSeek_ != 0;
        }
        atEnd_ = false;
    }
    bool ready() const override { return synth_ || handover_->loaded.load(std::memory_order_acquire); }
    bool sounding() const override
    {
        return playing_ || (synth_ && fluid()->fluid_synth_get_active_voice_count(synth_.get()) > 0);
    }
    std::optional<QString> failure() const override
    {
        if (!handover_->failed.load(std::memory_order_acquire))
            return std::nullopt;
        return handover_->failure;
    }
    qint64 positionMs() const override
    {
        if (atEnd_)
            return lengthMs();
        if (seekPending_ || !player_)
            return 0;
        const qint64 ms = qint64(timing_.ticksToMs(fluid()->fluid_player_get_current_tick(player_.get())));
        return std::min(ms, lengthMs());
    }
    qint64 lengthMs() const override { return qint64(timing_.lengthMs); }

private:
    codec::MidiTiming timing_;
    std::shared_ptr<Handover> handover_;
    FluidPtr<fluid_settings_t> settings_;
    FluidPtr<fluid_synth_t> synth_;
    FluidPtr<fluid_player_t> player_;
    std::vector<float> left_, right_;
    bool playing_ = false;  // asked to play (and, once taken over, playing)
    bool atEnd_ = false;
    bool seekPending_ = false;
    int lastTickBeforeSeek_ = 0;

    // Takes the synthesizer over once it is loaded, applying what the player
    // was asked meanwhile; whether there is one. Runs under the device's lock.
    bool adopt()
    {
        if (synth_)
            return true;
        std::unique_ptr<Loaded> loaded(handover_->loaded.exchange(nullptr, std::memory_order_acquire));
        if (!loaded)
            return false;
        settings_ = std::move(loaded->settings);
        synth_ = std::move(loaded->synth);
        player_ = std::move(loaded->player);
        if (playing_)
            fluid()->fluid_player_play(player_.get());
        return true;
    }
};

}  // namespace

std::shared_ptr<Voice> makeMidiVoice(const QString& fileName, const QByteArray& bytes, codec::MidiTiming timing)
{
    return std::make_shared<MidiVoice>(fileName, bytes, std::move(timing));
}

}  // namespace audio
