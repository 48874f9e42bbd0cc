#include "audio/MidiVoice.h"

#include "audio/AudioEngine.h"
#include "audio/FluidSynth.h"
#include "audio/MidiSequencer.h"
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

// The synthesizer and the piece's events as the background thread leaves
// them, until the voice takes them over.
struct Loaded {
    FluidPtr<fluid_settings_t> settings;
    FluidPtr<fluid_synth_t> synth;
    std::unique_ptr<MidiSequencer> sequencer;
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
std::optional<QString> load(Handover& handover, const QString& font, const QByteArray& bytes,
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
    // A cut font is loaded whole, which the library does in parallel with a
    // thread for each core that then stays for good; one piece's few samples
    // need none of them. Set for this thread, the one that loads fonts.
    if (f->omp_set_num_threads)
        f->omp_set_num_threads(1);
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
    // The piece is read here, off the audio thread, however large it is.
    loaded->sequencer = std::make_unique<MidiSequencer>(bytes, codec::readMidiEvents(bytes), timing, OutputRate);
    handover.loaded.store(loaded.release(), std::memory_order_release);
    return std::nullopt;
}

// The loading job: a failure (memory running out included) is left for the
// voice and the engine is told, on the UI thread.
void loadOrFail(Handover& handover, const QString& font, const QByteArray& bytes, const codec::MidiTiming& timing)
{
    std::optional<QString> failure;
    try {
        failure = load(handover, font, bytes, timing);
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("Not enough memory for the music");
    }
    if (!failure)
        return;
    handover.failure = *failure;
    handover.failed.store(true, std::memory_order_release);
    AudioEngine::instance().reportBackgroundFailure();
}

// The synthesizer renders inside our callback, and our sequencer sends it
// the piece's events at their frames, so the music advances exactly with
// what is rendered.
//
// The piece is silent until the background thread has loaded the synthesizer
// and then sounds from its start. Everything the player was asked before
// (play, stop, rewind) is kept and applied when the synthesizer is taken
// over, which happens under the device's lock like every other operation on
// the voice.
class MidiVoice : public Voice {
public:
    MidiVoice(const QByteArray& bytes, codec::MidiTiming timing)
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
        font_ = font;
        bytes_ = bytes;
    }

    void prepare() override
    {
        if (std::exchange(prepared_, true))
            return;
        AudioEngine::instance().inBackground([handover = handover_, font = std::exchange(font_, {}),
                                              bytes = std::exchange(bytes_, {}), timing = timing_] {
            if (handover.use_count() > 1)  // not when the voice was closed meanwhile
                loadOrFail(*handover, font, bytes, timing);
        });
    }

    void mix(float* out, int frames) override
    {
        if (!adopt())
            return;
        const Fluid* f = fluid();
        for (int done = 0; done < frames;) {
            if (playing_) {
                sequencer_->sendDue(*f, synth_.get());
                if (sequencer_->finished()) {
                    playing_ = false;
                    atEnd_ = true;
                    f->fluid_synth_all_notes_off(synth_.get(), -1);
                }
            }
            // Rendered while notes sound, so that released notes fade out
            // after a stop; a stopped piece whose last note has faded costs
            // nothing.
            if (!playing_ && f->fluid_synth_get_active_voice_count(synth_.get()) == 0)
                return;
            // One block of the synthesizer at a time: events are sent between
            // blocks, as FluidSynth's own player sends them.
            const int n = std::min(frames - done, int(left_.size()));
            left_.fill(0.0f);
            right_.fill(0.0f);
            f->fluid_synth_write_float(synth_.get(), n, left_.data(), 0, 1, right_.data(), 0, 1);
            for (int i = 0; i < n; ++i) {
                out[2 * (done + i)] += left_[size_t(i)];
                out[2 * (done + i) + 1] += right_[size_t(i)];
            }
            if (playing_)
                sequencer_->advance(n);
            done += n;
        }
    }
    void play() override
    {
        prepare();
        if (atEnd_)
            rewind();
        playing_ = true;
    }
    void stop() override
    {
        if (!playing_)
            return;
        playing_ = false;
        if (adopt())
            fluid()->fluid_synth_all_notes_off(synth_.get(), -1);
    }
    // Back to the start as the piece first began: every channel and the
    // effects as a new synthesizer has them, and nothing left sounding (the
    // reset alone lets the voices of the notes it ends ring on).
    void rewind() override
    {
        stop();
        if (adopt()) {
            const Fluid* f = fluid();
            f->fluid_synth_system_reset(synth_.get());
            f->fluid_synth_all_sounds_off(synth_.get(), -1);
            sequencer_->rewind();
        }
        atEnd_ = false;
    }
    bool ready() const override { return synth_ || handover_->loaded.load(std::memory_order_acquire); }
    bool preparing() const override
    {
        return prepared_ && !ready() && !handover_->failed.load(std::memory_order_acquire);
    }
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
        if (!sequencer_)
            return 0;
        return std::min<qint64>(sequencer_->frame() * 1000 / OutputRate, lengthMs());
    }
    qint64 lengthMs() const override { return qint64(timing_.lengthMs); }

private:
    codec::MidiTiming timing_;
    std::shared_ptr<Handover> handover_;
    // What the synthesizer loads, kept until it is wanted.
    QString font_;
    QByteArray bytes_;
    bool prepared_ = false;
    FluidPtr<fluid_settings_t> settings_;
    FluidPtr<fluid_synth_t> synth_;
    std::unique_ptr<MidiSequencer> sequencer_;
    std::array<float, 64> left_{}, right_{};  // FluidSynth's block
    bool playing_ = false;  // asked to play (and, once taken over, playing)
    bool atEnd_ = false;

    // Takes the synthesizer over once it is loaded; whether there is one.
    // Runs under the device's lock.
    bool adopt()
    {
        if (synth_)
            return true;
        std::unique_ptr<Loaded> loaded(handover_->loaded.exchange(nullptr, std::memory_order_acquire));
        if (!loaded)
            return false;
        settings_ = std::move(loaded->settings);
        synth_ = std::move(loaded->synth);
        sequencer_ = std::move(loaded->sequencer);
        return true;
    }
};

}  // namespace

std::shared_ptr<Voice> makeMidiVoice(const QByteArray& bytes, codec::MidiTiming timing)
{
    return std::make_shared<MidiVoice>(bytes, std::move(timing));
}

}  // namespace audio
