// Cutting a soundfont down to the presets a piece selects: a small font built
// here record by record from the SoundFont 2 layout, fonts that are not cut,
// and the game's own music rendered with the whole General MIDI font and with
// its cut, which must give the same samples.

#include "Content.h"
#include "audio/AudioEngine.h"
#include "audio/MidiVoice.h"
#include "core/codec/MidiFile.h"
#include "core/codec/SoundFont.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fluidsynth.h>
#include <map>

namespace {

QByteArray le(quint32 v, int bytes)
{
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
    return b;
}
QByteArray name20(const char* name)
{
    QByteArray n(name);
    n.resize(20, '\0');
    return n;
}
QByteArray chunk(const char* id, const QByteArray& body)
{
    return QByteArray(id, 4) + le(quint32(body.size()), 4) + body +
        (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}
QByteArray list(const char* type, const QByteArray& body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

// The records of a font, each list with its closing record added by build().
struct Font {
    struct Preset {
        const char* name;
        int program, bank;
        QList<QList<std::pair<int, int>>> zones;  // generators (number, amount) per zone
    };
    struct Instrument {
        const char* name;
        QList<QList<std::pair<int, int>>> zones;
    };
    struct Sample {
        const char* name;
        quint32 start, end, loopStart, loopEnd;
        int link = 0, type = 1;
    };
    QList<Preset> presets;
    QList<Instrument> instruments;
    QList<Sample> samples;
    QList<qint16> points;
    bool sm24 = false;

    QByteArray build() const
    {
        QByteArray phdr, pbag, pgen, inst, ibag, igen, shdr;
        int bags = 0, gens = 0;
        auto zones = [&](const QList<QList<std::pair<int, int>>>& zs, QByteArray& bag, QByteArray& gen) {
            for (const auto& z : zs) {
                bag += le(quint32(gens), 2) + le(0, 2);
                for (const auto& [g, amount] : z) {
                    gen += le(quint32(g), 2) + le(quint32(amount), 2);
                    ++gens;
                }
                ++bags;
            }
        };
        for (const Preset& p : presets) {
            phdr += name20(p.name) + le(quint32(p.program), 2) + le(quint32(p.bank), 2) + le(quint32(bags), 2) +
                le(0, 4) + le(0, 4) + le(0, 4);
            zones(p.zones, pbag, pgen);
        }
        phdr += name20("EOP") + le(0, 2) + le(0, 2) + le(quint32(bags), 2) + QByteArray(12, '\0');
        pbag += le(quint32(gens), 2) + le(0, 2);
        pgen += le(0, 4);
        bags = gens = 0;
        for (const Instrument& i : instruments) {
            inst += name20(i.name) + le(quint32(bags), 2);
            zones(i.zones, ibag, igen);
        }
        inst += name20("EOI") + le(quint32(bags), 2);
        ibag += le(quint32(gens), 2) + le(0, 2);
        igen += le(0, 4);
        for (const Sample& s : samples)
            shdr += name20(s.name) + le(s.start, 4) + le(s.end, 4) + le(s.loopStart, 4) + le(s.loopEnd, 4) +
                le(22050, 4) + QByteArray("\x3c\x00", 2) + le(quint32(s.link), 2) + le(quint32(s.type), 2);
        shdr += name20("EOS") + QByteArray(26, '\0');
        QByteArray smpl;
        for (qint16 p : points)
            smpl += le(quint16(p), 2);
        const QByteArray info = list("INFO", chunk("ifil", le(2, 2) + le(1, 2)) + chunk("INAM", "Test\0"));
        const QByteArray sdta =
            list("sdta", chunk("smpl", smpl) + (sm24 ? chunk("sm24", QByteArray(points.size(), 0)) : QByteArray()));
        const QByteArray pdta =
            list("pdta",
                 chunk("phdr", phdr) + chunk("pbag", pbag) + chunk("pmod", QByteArray(10, '\0')) + chunk("pgen", pgen) +
                     chunk("inst", inst) + chunk("ibag", ibag) + chunk("imod", QByteArray(10, '\0')) +
                     chunk("igen", igen) + chunk("shdr", shdr));
        return chunk("RIFF", QByteArray("sfbk") + info + sdta + pdta);
    }
};

// Generator numbers used below: 41 instrument, 53 sample, 15 chorus send, 17 pan.
Font smallFont()
{
    Font f;
    f.presets = {{"Piano", 0, 0, {{{41, 0}}}},
                 {"Pad", 5, 0, {{{17, 100}}, {{41, 1}}}},  // a global zone, then one with its instrument
                 {"Drums", 0, 128, {{{41, 2}}}},
                 {"Pad variation", 5, 8, {{{41, 1}}}}};
    f.instruments = {{"Piano", {{{53, 0}}}}, {"Pad", {{{17, 500}, {53, 1}}, {{53, 2}}}}, {"Drums", {{{53, 3}}}}};
    // Four samples of 4 points, each followed by 46 zero points.
    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i < 4; ++i)
            f.points.append(qint16(1000 * (s + 1) + i));
        f.points.append(QList<qint16>(46, 0));
    }
    f.samples = {{"piano", 0, 4, 1, 3},
                 {"pad L", 50, 54, 51, 53, 2, 4},  // the left half of a stereo pair, linked to sample 2
                 {"pad R", 100, 104, 101, 103, 1, 2},
                 {"drum", 150, 154, 150, 154}};
    return f;
}

// A reader of the cut, independent of the cut's own code: the body of a chunk
// found by its id (the first after `after`), and little-endian fields of its records.
int field(const QByteArray& records, int size, int index, int offset, int bytes = 2);
QByteArray chunkBody(const QByteArray& font, const char* id, const char* after)
{
    const qsizetype at = font.indexOf(QByteArray(id, 4), font.indexOf(after));
    if (at < 0)
        return {};
    return font.mid(at + 8, qsizetype(field(font.mid(at + 4, 4), 4, 0, 0, 4)));
}
QByteArray pdtaChunk(const QByteArray& font, const char* id)
{
    return chunkBody(font, id, "pdta");
}
QByteArray smplChunk(const QByteArray& font)
{
    return chunkBody(font, "smpl", "sdta");
}
int field(const QByteArray& records, int size, int index, int offset, int bytes)
{
    int v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uchar(records[index * size + offset + i]);
    return bytes == 2 ? qint16(v) : v;
}
QByteArray recordName(const QByteArray& records, int size, int index)
{
    return QByteArray(records.constData() + index * size);
}

std::bitset<128> programsOf(std::initializer_list<int> list)
{
    std::bitset<128> b;
    for (int p : list)
        b.set(size_t(p));
    return b;
}

}  // namespace

class TestSoundFont : public QObject {
    Q_OBJECT
private slots:
    void keepsTheChosenPresets();
    void keepsBothHalvesOfAStereoPair();
    void fontsNotCut_data();
    void fontsNotCut();
    void chorusSendsInZones();
    void cutSoundsLikeTheWholeFont();
};

void TestSoundFont::keepsTheChosenPresets()
{
    const auto cut = codec::cutSoundFont(smallFont().build(), programsOf({0}));
    QVERIFY(cut);
    const QByteArray& out = cut->bytes;
    QCOMPARE(out.left(4), "RIFF");
    QCOMPARE(out.mid(8, 4), "sfbk");
    QCOMPARE(field(out, 1, 0, 4, 4), out.size() - 8);
    QVERIFY(out.contains("INAM"));  // the font's information kept

    // Program 0 in every bank: the piano and the drum kit, in their order.
    const QByteArray phdr = pdtaChunk(out, "phdr");
    QCOMPARE(phdr.size(), 3 * 38);
    QCOMPARE(recordName(phdr, 38, 0), "Piano");
    QCOMPARE(recordName(phdr, 38, 1), "Drums");
    QCOMPARE(field(phdr, 38, 1, 22), 128);
    QCOMPARE(recordName(phdr, 38, 2), "EOP");
    QCOMPARE(field(phdr, 38, 2, 24), 2);  // two bags before the end

    // The drum kit's instrument is renumbered from 2 to 1.
    const QByteArray pgen = pdtaChunk(out, "pgen");
    QCOMPARE(pgen.size(), 3 * 4);
    QCOMPARE(field(pgen, 4, 0, 0), 41);
    QCOMPARE(field(pgen, 4, 0, 2), 0);
    QCOMPARE(field(pgen, 4, 1, 2), 1);
    QCOMPARE(field(pgen, 4, 2, 0), 0);  // the closing generator
    QCOMPARE(pdtaChunk(out, "pbag").size(), 3 * 4);
    QCOMPARE(pdtaChunk(out, "pmod").size(), 10);

    const QByteArray inst = pdtaChunk(out, "inst");
    QCOMPARE(inst.size(), 3 * 22);
    QCOMPARE(recordName(inst, 22, 1), "Drums");
    QCOMPARE(recordName(inst, 22, 2), "EOI");
    const QByteArray igen = pdtaChunk(out, "igen");
    QCOMPARE(field(igen, 4, 1, 0), 53);
    QCOMPARE(field(igen, 4, 1, 2), 1);  // the drum sample, renumbered from 3

    // The drum's points now follow the piano's and its 46 guard points; the
    // loop points move with them.
    const QByteArray shdr = pdtaChunk(out, "shdr");
    QCOMPARE(shdr.size(), 3 * 46);
    QCOMPARE(recordName(shdr, 46, 1), "drum");
    QCOMPARE(field(shdr, 46, 0, 20, 4), 0);
    QCOMPARE(field(shdr, 46, 0, 28, 4), 1);
    QCOMPARE(field(shdr, 46, 1, 20, 4), 50);
    QCOMPARE(field(shdr, 46, 1, 24, 4), 54);
    QCOMPARE(field(shdr, 46, 1, 28, 4), 50);
    QCOMPARE(field(shdr, 46, 1, 32, 4), 54);
    QCOMPARE(recordName(shdr, 46, 2), "EOS");
    const QByteArray smpl = smplChunk(out);
    QCOMPARE(smpl.size(), 2 * 100);
    QCOMPARE(field(smpl, 2, 3, 0), 1003);
    QCOMPARE(field(smpl, 2, 50, 0), 4000);
    QCOMPARE(field(smpl, 2, 53, 0), 4003);
    QCOMPARE(field(smpl, 2, 54, 0), 0);
    QVERIFY(!cut->zonesSendToChorus);

    // A cut cuts again to itself.
    const auto again = codec::cutSoundFont(out, programsOf({0}));
    QVERIFY(again);
    QCOMPARE(again->bytes, out);
}

void TestSoundFont::keepsBothHalvesOfAStereoPair()
{
    const auto cut = codec::cutSoundFont(smallFont().build(), programsOf({5}));
    QVERIFY(cut);
    const QByteArray phdr = pdtaChunk(cut->bytes, "phdr");
    QCOMPARE(phdr.size(), 3 * 38);  // program 5 in banks 0 and 8
    QCOMPARE(recordName(phdr, 38, 0), "Pad");
    QCOMPARE(recordName(phdr, 38, 1), "Pad variation");
    QCOMPARE(field(phdr, 38, 1, 24), 2);  // the pad's global zone and its zone come first
    const QByteArray pgen = pdtaChunk(cut->bytes, "pgen");
    QCOMPARE(field(pgen, 4, 0, 0), 17);
    QCOMPARE(field(pgen, 4, 0, 2), 100);
    QCOMPARE(field(pgen, 4, 1, 2), 0);  // instrument 1 is the only one, now 0
    QCOMPARE(field(pgen, 4, 2, 2), 0);
    const QByteArray igen = pdtaChunk(cut->bytes, "igen");
    QCOMPARE(igen.size(), 4 * 4);
    QCOMPARE(field(igen, 4, 0, 2), 500);
    QCOMPARE(field(igen, 4, 1, 2), 0);
    QCOMPARE(field(igen, 4, 2, 2), 1);
    const QByteArray shdr = pdtaChunk(cut->bytes, "shdr");
    QCOMPARE(recordName(shdr, 46, 0), "pad L");
    QCOMPARE(field(shdr, 46, 0, 42), 1);  // linked to its right half, renumbered
    QCOMPARE(field(shdr, 46, 1, 42), 0);
    QCOMPARE(field(smplChunk(cut->bytes), 2, 50, 0), 3000);
}

void TestSoundFont::fontsNotCut_data()
{
    QTest::addColumn<QByteArray>("font");
    Font f = smallFont();
    QTest::newRow("not RIFF") << QByteArray("RIFX") + f.build().mid(4);
    QTest::newRow("a DLS collection") << f.build().replace("sfbk", "DLS ");
    QTest::newRow("cut short") << f.build().left(f.build().size() - 30);
    QTest::newRow("nothing") << QByteArray();
    f.sm24 = true;
    QTest::newRow("24-bit samples") << f.build();
    f = smallFont();
    f.samples[0].type = 0x8001;
    QTest::newRow("a ROM sample") << f.build();
    f = smallFont();
    f.samples[0].loopEnd = 40;
    QTest::newRow("a loop past its sample") << f.build();
    f = smallFont();
    f.samples[3].end = 400;
    QTest::newRow("a sample past the points") << f.build();
    f = smallFont();
    f.presets[0].zones = {{{41, 7}}};
    QTest::newRow("an instrument that is not there") << f.build();
    f = smallFont();
    f.instruments[2].zones = {{{53, 9}}};
    QTest::newRow("a sample that is not there") << f.build();
    QByteArray disordered = smallFont().build();
    const qsizetype phdr = disordered.indexOf("phdr") + 8;
    disordered[phdr + 38 + 24] = 9;  // the second preset's first bag beyond the third's
    QTest::newRow("bags out of order") << disordered;
}

void TestSoundFont::fontsNotCut()
{
    QFETCH(QByteArray, font);
    QVERIFY(!codec::cutSoundFont(font, programsOf({0, 5})));
}

void TestSoundFont::chorusSendsInZones()
{
    Font f = smallFont();
    f.instruments[1].zones[1].prepend({15, 200});
    QVERIFY(!codec::cutSoundFont(f.build(), programsOf({0}))->zonesSendToChorus);  // not kept
    QVERIFY(codec::cutSoundFont(f.build(), programsOf({5}))->zonesSendToChorus);
    f = smallFont();
    f.presets[2].zones[0].prepend({15, 0});  // set, but to nothing
    QVERIFY(!codec::cutSoundFont(f.build(), programsOf({0}))->zonesSendToChorus);
}

namespace {

// Renders the piece with FluidSynth as the music voice sets it up; the font
// from a file.
std::vector<float> render(const QString& font, const QByteArray& midi, bool chorus, int seconds)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", audio::OutputRate);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.polyphony", 64);
    fluid_settings_setint(settings, "synth.chorus.active", chorus);
    fluid_synth_t* synth = new_fluid_synth(settings);
    std::vector<float> out;
    if (fluid_synth_sfload(synth, font.toLocal8Bit().constData(), 1) != FLUID_FAILED) {
        fluid_player_t* player = new_fluid_player(synth);
        fluid_player_add_mem(player, midi.constData(), size_t(midi.size()));
        fluid_player_play(player);
        std::vector<float> left(1024), right(1024);
        for (int block = 0; block < seconds * audio::OutputRate / 1024; ++block) {
            fluid_synth_write_float(synth, 1024, left.data(), 0, 1, right.data(), 0, 1);
            for (size_t i = 0; i < left.size(); ++i) {
                out.push_back(left[i]);
                out.push_back(right[i]);
            }
        }
        delete_fluid_player(player);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return out;
}

}  // namespace

void TestSoundFont::cutSoundsLikeTheWholeFont()
{
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    const QString font = audio::soundFontPath();
    if (font.isEmpty())
        QSKIP("no General MIDI soundfont installed");
    QFile whole(font);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray wholeBytes = whole.readAll();
    const QByteArray midi = generator::backgroundMusic();
    const auto timing = codec::readMidiTiming(midi);
    QVERIFY(timing);
    QVERIFY(timing->programs.count() >= 2);
    QVERIFY(!timing->sendsToChorus);
    std::bitset<128> programs = timing->programs;
    programs.set(0);
    const auto cut = codec::cutSoundFont(wholeBytes, programs);
    QVERIFY(cut);
    QVERIFY2(cut->bytes.size() < wholeBytes.size() / 2, qPrintable(QString::number(cut->bytes.size())));
    QVERIFY(!cut->zonesSendToChorus);

    QTemporaryDir dir;
    QFile cutFile(dir.filePath("cut.sf2"));
    QVERIFY(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(cut->bytes);
    cutFile.close();
    // Half a minute of the piece, every sample the same: the cut with the
    // chorus off against the whole font with it on.
    const std::vector<float> expected = render(font, midi, true, 30);
    const std::vector<float> actual = render(cutFile.fileName(), midi, false, 30);
    QVERIFY(!expected.empty());
    QCOMPARE(actual.size(), expected.size());
    qsizetype differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        differing += actual[i] != expected[i];
    QCOMPARE(differing, 0);
    const float loudest = *std::max_element(expected.begin(), expected.end());
    QVERIFY(loudest > 0.05f);  // the piece really sounds
}

QTEST_GUILESS_MAIN(TestSoundFont)
#include "tst_soundfont.moc"
