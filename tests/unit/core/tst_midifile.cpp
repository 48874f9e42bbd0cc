// Our reading of MIDI files: lengths through tempo maps, running status, SMPTE
// time, and files that are cut or are not MIDI at all.

#include "Fixtures.h"
#include "core/codec/MidiFile.h"

#include <QTest>

namespace {

using fixtures::be;

QByteArray midi(int format, int division, const QList<QByteArray>& tracks)
{
    return fixtures::midiFile(format, division, tracks);
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

}  // namespace

class TestMidiFile : public QObject {
    Q_OBJECT
private slots:
    void timing_data();
    void timing();
    void programsAndChorus_data();
    void programsAndChorus();
    void events_data();
    void events();
    void clockFollowsTheTempoMap();
};

void TestMidiFile::timing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<double>("lengthMs");

    // a note of one quarter at the default 120 beats a minute
    const QByteArray note = bytes({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0});
    QTest::newRow("one quarter at the default tempo") << midi(0, 96, {note}) << true << qint64(96) << 500.0;
    // running status: the second note-on and the note-offs without a status byte
    const QByteArray running = bytes({0x00, 0x90, 60, 100, 0x00, 64, 100, 0x60, 60, 0, 0x00, 64, 0});
    QTest::newRow("running status") << midi(0, 96, {running}) << true << qint64(96) << 500.0;
    // a quarter at 120, then the tempo halves to 60 for another quarter
    const QByteArray tempo = bytes({0x00, 0xFF, 0x51, 3,    0x07, 0xA1, 0x20, 0x60, 0xFF, 0x51, 3,
                                    0x0F, 0x42, 0x40, 0x00, 0x90, 60,   100,  0x60, 0x80, 60,   0});
    QTest::newRow("tempo change") << midi(0, 96, {tempo}) << true << qint64(192) << 1500.0;
    // format 1: tempo in the first track, the longest track sets the length
    QTest::newRow("format 1, tempo track")
        << midi(1, 480,
                {bytes({0x00, 0xFF, 0x51, 3, 0x0A, 0x2C, 0x2A}), bytes({0x00, 0xC0, 6, 0x83, 0x60, 0x90, 60, 1}),
                 bytes({0x00, 0xF0, 2, 0x7E, 0xF7, 0x87, 0x40, 0x90, 62, 1})})
        << true << qint64(960) << 1333.332;
    // SMPTE: 25 frames a second, 40 ticks a frame: 1000 ticks a second
    QTest::newRow("SMPTE time") << midi(0, 0xE728, {bytes({0x00, 0x90, 60, 1, 0x87, 0x68, 0x80, 60, 0})}) << true
                                << qint64(1000) << 1000.0;
    QTest::newRow("cut inside a track") << midi(0, 96, {note}).chopped(3) << false << qint64(0) << 0.0;
    QTest::newRow("not a MIDI file") << QByteArray("RIFF....WAVEfmt ") << false << qint64(0) << 0.0;
    QTest::newRow("data before any status") << midi(0, 96, {bytes({0x00, 60, 100})}) << false << qint64(0) << 0.0;
    QTest::newRow("no tracks") << ("MThd" + be(6, 4) + be(0, 2) + be(1, 2) + be(96, 2)) << false << qint64(0) << 0.0;
}

void TestMidiFile::timing()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, valid);
    QFETCH(qint64, ticks);
    QFETCH(double, lengthMs);
    const auto timing = codec::readMidiTiming(file);
    QCOMPARE(bool(timing), valid);
    if (!valid)
        return;
    QCOMPARE(timing->totalTicks, ticks);
    QVERIFY2(std::abs(timing->lengthMs - lengthMs) < 0.01, qPrintable(QString::number(timing->lengthMs)));
}

void TestMidiFile::programsAndChorus_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("programs");
    QTest::addColumn<bool>("chorus");

    QTest::newRow("no program change") << midi(0, 96, {bytes({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0})}) << QList<int>{}
                                       << false;
    // Two channels, one in each track; the second change on channel 1 by running status.
    QTest::newRow("programs on two tracks")
        << midi(1, 96, {bytes({0x00, 0xC0, 6, 0x00, 0x90, 60, 100}), bytes({0x00, 0xC1, 40, 0x10, 73, 0x00, 0xC9, 0})})
        << QList<int>{0, 6, 40, 73} << false;
    QTest::newRow("chorus sent") << midi(0, 96, {bytes({0x00, 0xB0, 93, 40})}) << QList<int>{} << true;
    QTest::newRow("chorus set to nothing")
        << midi(0, 96, {bytes({0x00, 0xB0, 93, 0, 0x00, 0xB0, 91, 60})}) << QList<int>{} << false;
    QTest::newRow("a soundfont parameter")
        << midi(0, 96, {bytes({0x00, 0xB0, 99, 120, 0x00, 0xB0, 98, 15})}) << QList<int>{} << true;
}

void TestMidiFile::programsAndChorus()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, programs);
    QFETCH(bool, chorus);
    const auto timing = codec::readMidiTiming(file);
    QVERIFY(timing);
    QList<int> found;
    for (int p = 0; p < 128; ++p)
        if (timing->programs.test(size_t(p)))
            found.append(p);
    QCOMPARE(found, programs);
    QCOMPARE(timing->sendsToChorus, chorus);
}

// The events as a player sends them, each written "tick:status data1 data2"
// (hex status), a system exclusive message as "tick:F0 <its bytes>".
void TestMidiFile::events_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("running status, a note-on of velocity 0 kept as it is")
        << midi(0, 96, {bytes({0x00, 0x90, 60, 100, 0x00, 64, 100, 0x60, 60, 0, 0x00, 0x80, 64, 0})})
        << "0:90 60 100 0:90 64 100 96:90 60 0 96:80 64 0";
    // At one tick the first track's events come first, each track in its own order.
    QTest::newRow("two tracks at one tick") << midi(1, 96,
                                                    {bytes({0x00, 0xC0, 5, 0x10, 0x90, 60, 1}),
                                                     bytes({0x00, 0xB1, 7, 100, 0x00, 0xC1, 40, 0x10, 0x91, 62, 1})})
                                            << "0:C0 5 0 0:B1 7 100 0:C1 40 0 16:90 60 1 16:91 62 1";
    QTest::newRow("meta events left out, pitch bend and pressure kept")
        << midi(0, 96,
                {bytes({0x00, 0xFF, 0x03, 2, 'h', 'i', 0x00, 0xE0, 0x00, 0x40, 0x05, 0xD0, 64, 0x05, 0xA0, 60, 30})})
        << "0:E0 0 64 5:D0 64 0 10:A0 60 30";
    QTest::newRow("system exclusive without its closing F7")
        << midi(0, 96, {bytes({0x00, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x08, 0x90, 60, 1})})
        << "0:F0 7E 7F 09 01 8:90 60 1";
    QTest::newRow("events after the end of track ignored")
        << midi(0, 96, {bytes({0x00, 0x90, 60, 1, 0x00, 0xFF, 0x2F, 0x00, 0x10, 0x90, 62, 1})}) << "0:90 60 1";
    QTest::newRow("a damaged file has none") << midi(0, 96, {bytes({0x00, 60, 100})}) << "";
}

void TestMidiFile::events()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QStringList found;
    for (const codec::MidiEvent& e : codec::readMidiEvents(file)) {
        if (e.status == 0xF0) {
            found << QStringLiteral("%1:F0 %2")
                         .arg(e.tick)
                         .arg(QString::fromLatin1(file.mid(e.dataOffset, e.dataLength).toHex(' ').toUpper()));
        } else {
            found << QStringLiteral("%1:%2 %3 %4")
                         .arg(e.tick)
                         .arg(e.status, 2, 16, QLatin1Char('0'))
                         .arg(e.data1)
                         .arg(e.data2)
                         .toUpper();
        }
    }
    QCOMPARE(found.join(' '), expected);
}

void TestMidiFile::clockFollowsTheTempoMap()
{
    // 120, then 60 beats a minute from tick 96, then 240 from tick 192.
    const auto timing = codec::readMidiTiming(midi(
        0, 96,
        {bytes({0x60, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40, 0x60, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90, 0x60, 0x90, 60, 1})}));
    QVERIFY(timing);
    codec::MidiTiming::Clock clock(*timing);
    for (std::int64_t tick : {0, 48, 96, 97, 150, 192, 240, 288})
        QCOMPARE(clock.ms(tick), timing->ticksToMs(tick));
    QCOMPARE(clock.ms(288), 500.0 + 1000.0 + 250.0);
    QCOMPARE(clock.ms(48), 250.0);  // back to an earlier tick
}

QTEST_GUILESS_MAIN(TestMidiFile)
#include "tst_midifile.moc"
