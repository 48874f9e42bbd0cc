// The game's music held against FluidSynth's own MIDI player: each piece is
// rendered by a fluid_player with the game's settings and the whole General
// MIDI soundfont, and by the game's music voice (the soundfont cut, our own
// reader and sequencer), and the two are compared as energies in frames of
// 20 ms, not as samples (reverb and chorus run on their own clocks):
// - the opening, 300 ms;
// - the energy in each of eight bands over the first 20 s (or the piece);
// - the same once more after the loop's rewind, against the same reference;
// - the length our reader gives against FluidSynth's reading of the file.
// The pieces: our own tune, small files written here for the cases that
// matter at the first tick, and real pieces that no one here wrote
// (tests/fixtures/music, with their licence).

#include "Content.h"
#include "Fixtures.h"
#include "audio/AudioEngine.h"
#include "audio/MidiVoice.h"
#include "audio/Voices.h"
#include "core/codec/MidiFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <fluidsynth.h>
#include <vector>

namespace {

constexpr int Rate = audio::OutputRate;
constexpr int FrameSamples = Rate / 50;  // 20 ms
constexpr int OpeningFrames = 15;  // 300 ms
constexpr int WindowMs = 20000;
constexpr int FftSize = 1024;
constexpr std::array<double, 9> BandEdges{0, 125, 250, 500, 1000, 2000, 4000, 8000, Rate / 2.0};

using Mono = std::vector<float>;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// In place, radix 2.
void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Each 20 ms frame's energy in each band (Hann window).
std::vector<std::array<double, 8>> spectra(const Mono& sound)
{
    std::vector<std::array<double, 8>> frames;
    for (size_t start = 0; start + FrameSamples <= sound.size(); start += FrameSamples) {
        std::vector<std::complex<double>> a(FftSize);
        for (int i = 0; i < FrameSamples; ++i)
            a[size_t(i)] = sound[start + size_t(i)] * (0.5 - 0.5 * std::cos(2 * M_PI * i / (FrameSamples - 1)));
        fft(a);
        std::array<double, 8> bands{};
        for (int k = 1; k < FftSize / 2; ++k) {
            const double hz = double(k) * Rate / FftSize;
            for (size_t b = 0; b < bands.size(); ++b)
                if (hz >= BandEdges[b] && hz < BandEdges[b + 1])
                    bands[b] += std::norm(a[size_t(k)]);
        }
        frames.push_back(bands);
    }
    return frames;
}

double dB(double energy)
{
    return 10 * std::log10(energy + 1e-9);
}

void addStereo(Mono& into, const float* left, const float* right, int frames)
{
    for (int i = 0; i < frames; ++i)
        into.push_back(0.5f * (left[i] + right[i]));
}

struct Reference {
    Mono sound;
    int totalTicks = 0;
};

// FluidSynth's own player, as a player of MIDI files would use it: the game's
// rate, gain and polyphony, the whole soundfont from its file.
Reference renderReference(const QByteArray& midi, int ms)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", Rate);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setint(settings, "synth.polyphony", 64);
    fluid_synth_t* synth = new_fluid_synth(settings);
    Reference out;
    if (fluid_synth_sfload(synth, audio::soundFontPath().toLocal8Bit().constData(), 1) != FLUID_FAILED) {
        fluid_player_t* player = new_fluid_player(synth);
        fluid_player_add_mem(player, midi.constData(), size_t(midi.size()));
        fluid_player_play(player);
        std::array<float, 960> left{}, right{};
        for (int done = 0; done < ms * Rate / 1000; done += FrameSamples) {
            fluid_synth_write_float(synth, FrameSamples, left.data(), 0, 1, right.data(), 0, 1);
            addStereo(out.sound, left.data(), right.data(), FrameSamples);
        }
        out.totalTicks = fluid_player_get_total_ticks(player);
        delete_fluid_player(player);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return out;
}

// The game's voice, driven as the mixer drives it, in the mixer's blocks.
Mono renderVoice(audio::Voice& voice, int ms)
{
    Mono out;
    std::vector<float> block(2 * 1024);
    for (int done = 0; done < ms * Rate / 1000; done += 1024) {
        std::fill(block.begin(), block.end(), 0.0f);
        voice.mix(block.data(), 1024);
        for (int i = 0; i < 1024; ++i)
            out.push_back(0.5f * (block[size_t(2 * i)] + block[size_t(2 * i + 1)]));
    }
    return out;
}

double total(const std::array<double, 8>& bands)
{
    double sum = 0;
    for (double b : bands)
        sum += b;
    return sum;
}

// Where the two differ by more than the tolerances. Only what sounds is
// compared: a frame within 50 dB of the reference's loudest frame, a band
// within 30 dB of its strongest band (what lies below is the effects' own
// noise and leakage between bands). Reverb and chorus move single frames by
// a few dB; a note missing at the start takes 5 dB and more.
// - each frame of the opening: within 6 dB;
// - the opening as a whole: within 1.5 dB;
// - each band over the window: within 1 dB.
QString compare(const Mono& actual, const Mono& expected, int windowMs)
{
    const auto a = spectra(actual), e = spectra(expected);
    const size_t frames = std::min<size_t>(size_t(windowMs / 20), std::min(a.size(), e.size()));
    double loudest = -90;
    for (size_t f = 0; f < frames; ++f)
        loudest = std::max(loudest, dB(total(e[f])));
    QStringList faults;
    double openingA = 0, openingE = 0;
    for (size_t f = 0; f < std::min<size_t>(OpeningFrames, frames); ++f) {
        const double levelA = dB(total(a[f])), levelE = dB(total(e[f]));
        openingA += total(a[f]);
        openingE += total(e[f]);
        if (std::max(levelA, levelE) > loudest - 50 && std::abs(levelA - levelE) > 6)
            faults << QStringLiteral("opening frame at %1 ms: %2 dB against %3 dB")
                          .arg(f * 20)
                          .arg(levelA, 0, 'f', 1)
                          .arg(levelE, 0, 'f', 1);
    }
    if (std::max(dB(openingA), dB(openingE)) > loudest - 50 && std::abs(dB(openingA) - dB(openingE)) > 1.5)
        faults
            << QStringLiteral("opening: %1 dB against %2 dB").arg(dB(openingA), 0, 'f', 1).arg(dB(openingE), 0, 'f', 1);
    std::array<double, 8> bandsA{}, bandsE{};
    for (size_t f = 0; f < frames; ++f)
        for (size_t b = 0; b < 8; ++b) {
            bandsA[b] += a[f][b];
            bandsE[b] += e[f][b];
        }
    const double strongest = dB(*std::max_element(bandsE.begin(), bandsE.end()));
    for (size_t b = 0; b < 8; ++b)
        if (dB(bandsE[b]) > strongest - 30 && std::abs(dB(bandsA[b]) - dB(bandsE[b])) > 1)
            faults << QStringLiteral("band %1-%2 Hz over %3 ms: %4 dB against %5 dB")
                          .arg(BandEdges[b])
                          .arg(BandEdges[b + 1])
                          .arg(frames * 20)
                          .arg(dB(bandsA[b]), 0, 'f', 2)
                          .arg(dB(bandsE[b]), 0, 'f', 2);
    return faults.join(QStringLiteral("; "));
}

}  // namespace

class TestMusic : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theLoadLeavesNoThreads();
    void asFluidSynthPlaysIt_data();
    void asFluidSynthPlaysIt();

private:
    QTemporaryDir dir_;
};

void TestMusic::initTestCase()
{
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    if (audio::soundFontPath().isEmpty())
        QSKIP("no General MIDI soundfont installed");
}

static int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A piece's load runs on the background thread and leaves nothing behind
// there: the library loads a whole font with a thread for each core, which
// then stay to the end.
void TestMusic::theLoadLeavesNoThreads()
{
    if (QThread::idealThreadCount() < 2)
        QSKIP("one core: nothing is loaded in parallel");
    std::atomic<bool> started{false};
    audio::AudioEngine::instance().inBackground([&] { started = true; });
    QTRY_VERIFY(started.load());
    const int before = threadCount();
    const QString path = dir_.filePath(QStringLiteral("threads.mid"));
    fixtures::writeFile(path, generator::backgroundMusic());
    const std::shared_ptr<audio::Voice> voice = audio::makeVoice(path);
    voice->prepare();
    QTRY_VERIFY_WITH_TIMEOUT(voice->ready(), 20000);
    QVERIFY(!voice->failure());
    QCOMPARE(threadCount(), before);
}

void TestMusic::asFluidSynthPlaysIt_data()
{
    QList<QPair<const char*, QByteArray>> pieces;
    pieces.append({"our own tune", generator::backgroundMusic()});

    // A C major chord from the first tick for two beats, then an A minor one.
    const QByteArray chord =
        bytes({0x00, 0x90, 60, 100,  0x00, 0x90, 64, 100, 0x00, 0x90, 67, 100, 0x81, 0x40, 0x80, 60, 0,
               0x00, 0x80, 64, 0,    0x00, 0x80, 67, 0,   0x00, 0x90, 57, 90,  0x00, 0x90, 60,   90, 0x00,
               0x90, 64,   90, 0x81, 0x40, 0x80, 57, 0,   0x00, 0x80, 60, 0,   0x00, 0x80, 64,   0});
    pieces.append({"a chord on the first tick, type 0", fixtures::midiFile(0, 96, {chord})});
    // The same chord written with running status: one status byte for all.
    const QByteArray running =
        bytes({0x00, 0x90, 60, 100, 0x00, 64, 100, 0x00, 67, 100, 0x81, 0x40, 60, 0, 0x00, 64, 0, 0x00, 67, 0});
    pieces.append({"running status", fixtures::midiFile(0, 96, {running})});
    // Three channels in three tracks, each selecting its bank and program
    // on the first tick before its first note: guitar, strings, brass.
    pieces.append({"bank and program on the first tick, type 1",
                   fixtures::midiFile(
                       1, 96,
                       {bytes({0x00, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20}),
                        bytes({0x00, 0xB0, 0,    0,  0x00, 0xB0, 32,   0,    0x00, 0xC0,
                               24,   0x00, 0x90, 52, 100,  0x83, 0x00, 0x80, 52,   0}),
                        bytes({0x00, 0xB1, 0,    0,  0x00, 0xC1, 48,   0x00, 0xB1, 7,
                               110,  0x00, 0x91, 64, 90,   0x83, 0x00, 0x81, 64,   0}),
                        bytes({0x00, 0xC2, 61, 0x00, 0xB2, 10, 20, 0x00, 0x92, 71, 80, 0x83, 0x00, 0x82, 71, 0})})});
    // Drums on channel 10: kick, snare and closed hi-hat from the first tick.
    QByteArray drums;
    for (int beat = 0; beat < 8; ++beat)
        drums += bytes({beat ? 0x30 : 0x00, 0x99, beat % 2 ? 38 : 36, 110, 0x00, 0x99, 42, 80, 0x30, 0x89,
                        beat % 2 ? 38 : 36, 0, 0x00, 0x89, 42, 0});
    pieces.append({"drums", fixtures::midiFile(0, 96, {drums})});
    // A quarter at 100 beats a minute, the tempo doubles on the second beat.
    pieces.append(
        {"a tempo change",
         fixtures::midiFile(1, 96,
                            {bytes({0x00, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0, 0x60, 0xFF, 0x51, 3, 0x04, 0x93, 0xE0}),
                             bytes({0x00, 0xC0, 73,  0x00, 0x90, 72, 100, 0x60, 0x80, 72,   0,   0x00,
                                    0x90, 74,   100, 0x60, 0x80, 74, 0,   0x00, 0x90, 76,   100, 0x60,
                                    0x80, 76,   0,   0x00, 0x90, 77, 100, 0x81, 0x40, 0x80, 77,  0})})});

    const QString folder = QStringLiteral(ZINTRA_MUSIC_FIXTURES);
    for (const char* name :
         {"city_blues_redfarn.mid", "5432gone_redfarn.mid", "chuggachugga.mid", "train_filled_with_cash.mid"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        pieces.append({name, file.readAll()});
    }

    // Each piece twice: from its first start, and once more after the loop.
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<bool>("looped");
    for (const auto& [name, midi] : pieces) {
        QTest::addRow("%s", name) << midi << false;
        QTest::addRow("%s, after the loop", name) << midi << true;
    }
}

void TestMusic::asFluidSynthPlaysIt()
{
    QFETCH(QByteArray, midi);
    QFETCH(bool, looped);
    const auto timing = codec::readMidiTiming(midi);
    QVERIFY(timing);
    const int windowMs = std::min(WindowMs, int(timing->lengthMs));

    const Reference reference = renderReference(midi, windowMs);
    QVERIFY(!reference.sound.empty());
    // The length as FluidSynth reads the file.
    QVERIFY2(std::abs(reference.totalTicks - timing->totalTicks) <= 1,
             qPrintable(QStringLiteral("%1 ticks against %2").arg(timing->totalTicks).arg(reference.totalTicks)));

    const QString path = dir_.filePath(QStringLiteral("%1.mid").arg(QTest::currentDataTag()));
    fixtures::writeFile(path, midi);
    const std::shared_ptr<audio::Voice> voice = audio::makeVoice(path);
    voice->prepare();
    QTRY_VERIFY_WITH_TIMEOUT(voice->ready(), 20000);
    QVERIFY(!voice->failure());
    QCOMPARE(voice->lengthMs(), qint64(timing->lengthMs));

    voice->play();
    const Mono first = renderVoice(*voice, windowMs);
    if (looped) {
        // Played to its end, where the game loops it (a piece longer than
        // the window is rewound where it stands, its notes sounding and its
        // controllers as they are).
        if (timing->lengthMs < WindowMs) {
            (void)renderVoice(*voice, 200);
            QCOMPARE(voice->positionMs(), voice->lengthMs());
        }
        voice->rewind();
        voice->play();
    }
    const Mono heard = looped ? renderVoice(*voice, windowMs) : first;
    const QString faults = compare(heard, reference.sound, windowMs);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

QTEST_GUILESS_MAIN(TestMusic)
#include "tst_music.moc"
