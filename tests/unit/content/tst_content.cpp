// The generated content, each member read back by an independent reader of its
// format: Qt's image readers for the pictures and the icon, a plain RIFF walk for
// the sounds, our MIDI reader for the music.

#include "Content.h"
#include "core/codec/Coding.h"
#include "core/codec/MidiFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QTest>

namespace {

// Decodes one picture with Qt's own reader. A failed decode comes back as a null image of size 0 x
// 0, so the callers' size checks fail on it. The result of the jump is not looked at; index 0 is
// where a fresh reader starts, and only the icon test asks for another.
QImage readImage(const QByteArray& bytes, const char* format, int index = 0)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    reader.jumpToImage(index);
    return reader.read();
}

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    QByteArray data;
};

// Gives nullopt for a short or mislabelled header, for a RIFF size that does not match, and for a
// format other than plain PCM. A file without a "fmt " chunk still gives a Wav, but its zero
// fields then fail the checks in sounds().
std::optional<Wav> parseWav(const QByteArray& bytes)
{
    // Little-endian read of n bytes, starting from the highest: 2C 01 becomes 0x01 << 8 | 0x2C =
    // 300. The quint8 cast keeps bytes above 0x7F from being sign-extended.
    auto u = [&](int at, int n) {
        quint32 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | quint8(bytes[at + i]);
        return v;
    };
    // The length test stands first, so a short input is never indexed. The RIFF size leaves out
    // the first 8 bytes: a file of 144 bytes must say 136.
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE" ||
        u(4, 4) != quint32(bytes.size() - 8))
        return std::nullopt;
    Wav wav;
    for (int pos = 12; pos + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(pos, 4);
        const int length = int(u(pos + 4, 4));
        if (id == "fmt ") {
            // Format tag 1 is PCM. The offsets count from the chunk's 8-byte header, so pos + 8 is
            // the first byte of the body.
            if (u(pos + 8, 2) != 1)
                return std::nullopt;
            wav.channels = int(u(pos + 10, 2));
            wav.rate = int(u(pos + 12, 4));
            wav.bits = int(u(pos + 22, 2));
        } else if (id == "data") {
            // mid() stops at the end of the input, so a chunk cut short gives fewer bytes, not an
            // error.
            wav.data = bytes.mid(pos + 8, length);
        }
        // RIFF chunks are padded to an even length that the length field does not count: a body of
        // 5 bytes moves pos by 8 + 5 + 1 = 14.
        pos += 8 + length + (length & 1);
    }
    return wav;
}

// The name must match in case too. An unknown name gives an empty array, which the picture and
// sound tests turn into a failure at their first check.
QByteArray member(const QString& name)
{
    for (const auto& m : generator::allMembers())
        if (m.name == name)
            return m.bytes;
    return {};
}

}  // namespace

class TestContent : public QObject {
    Q_OBJECT
private slots:
    void pictures_data();
    void pictures();
    void cellsAreDistinctInBrightness();
    void icon();
    void sounds_data();
    void sounds();
    void music();
    void deterministic();
    void packedArchive();
};

void TestContent::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("splash") << "Main.bmp" << QSize(263, 134);
    QTest::newRow("title") << "Zintra.bmp" << QSize(251, 340);
    // Cell 0 is the empty one, cells 1 to 7 are the colours.
    for (int i = 0; i <= 7; ++i)
        QTest::newRow(qPrintable(QStringLiteral("cell %1").arg(i)))
            << QStringLiteral("ZINRO%1.BMP").arg(i) << QSize(18, 18);
    QTest::newRow("pause") << "Pause.bmp" << QSize(144, 289);
    QTest::newRow("TOP10") << "TOP10.bmp" << QSize(200, 45);
    QTest::newRow("flag") << "rus.bmp" << QSize(200, 100);
}

void TestContent::pictures()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QByteArray bytes = member(name);
    // A missing member ends the test here, before the read at offset 28 below.
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    // The BMP bit count is a 16-bit field at offset 28. The mask drops the two bytes of the next
    // field that readI32 takes along.
    QCOMPARE(codec::readI32(reinterpret_cast<const codec::Byte*>(bytes.constData()) + 28) & 0xffff, 24);
    const QImage image = readImage(bytes, "BMP");
    QCOMPARE(image.size(), size);
}

void TestContent::cellsAreDistinctInBrightness()
{
    // Seven colours that also differ in luma, and an empty cell darker than all.
    QList<int> lightness;
    for (int i = 0; i <= 7; ++i) {
        // The weights add up to 1000, so the result stays within 0 to 255: pure red gives 299 *
        // 255 / 1000 = 76. Pixel (9, 9) lies in the middle of the 18 x 18 cell.
        const QColor c = readImage(member(QStringLiteral("ZINRO%1.BMP").arg(i)), "BMP").pixelColor(9, 9);
        lightness << (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
    }
    for (int i = 1; i <= 7; ++i) {
        QVERIFY(lightness[i] > lightness[0] + 40);
        // With j below i each pair of colours is compared once.
        for (int j = 1; j < i; ++j)
            QVERIFY2(std::abs(lightness[i] - lightness[j]) >= 8, qPrintable(QStringLiteral("%1 vs %2").arg(i).arg(j)));
    }
    QCOMPARE(generator::flagPicture().pixelColor(100, 10), QColor(Qt::white));
}

void TestContent::icon()
{
    // The member is named .bmp but holds an icon, hence the ICO reader.
    const QByteArray bytes = member("zinico.bmp");
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "ICO");
    QCOMPARE(reader.imageCount(), 2);
    QSet<int> sizes;
    for (int i = 0; i < 2; ++i) {
        const QImage image = readImage(bytes, "ICO", i);
        QCOMPARE(image.width(), image.height());
        sizes << image.width();
        QVERIFY(image.hasAlphaChannel());
    }
    // Comparing sets leaves the order of the two images free, while two images of the same size
    // would shrink the set to one element and fail.
    QCOMPARE(sizes, (QSet<int>{16, 32}));
}

void TestContent::sounds_data()
{
    QTest::addColumn<QString>("name");
    for (const char* n : {"Boom.wav", "Down.wav", "Line.wav", "Table.wav", "Cong.wav"})
        QTest::newRow(n) << n;
}

void TestContent::sounds()
{
    QFETCH(QString, name);
    const auto wav = parseWav(member(name));
    // Ends the test before the optional is dereferenced.
    QVERIFY(wav);
    QCOMPARE(wav->bits, 16);
    QVERIFY(wav->rate == 22050 || wav->rate == 44100);
    QCOMPARE(wav->channels, 1);
    // Two bytes a sample holds because 16 bits and one channel were checked above.
    const int count = int(wav->data.size() / 2);
    QVERIFY(count > 0);
    // The limit is 1.6 s in whole samples: 35280 at 22050 Hz, 70560 at 44100 Hz.
    QVERIFY2(count <= wav->rate * 16 / 10, "an effect lasts at most about 1.5 s");
    // The shift binds before the |, and qint16 restores the sign: FF FF gives -1. Widening to int
    // lets std::abs take -32768 as well.
    auto sample = [&](int i) { return int(qint16(quint8(wav->data[2 * i]) | quint8(wav->data[2 * i + 1]) << 8)); };
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(sample(i)));
    QVERIFY2(peak > 20000, "near full scale");
    QVERIFY2(peak < 32767, "never clipped");
    // no click: the first and last samples are near silence
    QVERIFY(std::abs(sample(0)) < 200);
    QVERIFY(std::abs(sample(count - 1)) < 200);
}

void TestContent::music()
{
    const auto timing = codec::readMidiTiming(member("Morvel.mid"));
    QVERIFY(timing);
    QCOMPARE(timing->format, 1);
    QVERIFY(timing->trackCount >= 2);
    QCOMPARE(timing->division, 480);
    // 666666 microseconds a quarter note is 90 beats a minute.
    QCOMPARE(timing->tempoMap.front().microsPerQuarter, 666666);
    QVERIFY2(timing->lengthMs >= 60000, qPrintable(QString::number(timing->lengthMs)));
    // ends on a bar line, so that the loop keeps the beat
    QCOMPARE(timing->totalTicks % (3 * 480), 0);
}

void TestContent::deterministic()
{
    const auto first = generator::allMembers();
    const auto second = generator::allMembers();
    // Must come before the loop, which indexes both lists by the size of the first.
    QCOMPARE(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        QCOMPARE(first[i].name, second[i].name);
        QVERIFY2(first[i].bytes == second[i].bytes, qPrintable(first[i].name));
    }
}

void TestContent::packedArchive()
{
    QProcess p;
    // ZINTRA_TOOLS must name the folder that holds both the packer and the packed archive. If the
    // packer cannot be started, waitForFinished returns false and the test fails there.
    const QString tools = qEnvironmentVariable("ZINTRA_TOOLS");
    p.start(tools + "/zintra-pack", {"list", tools + "/zintra.dat"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QStringList names;
    // Keeps what stands before the first blank of each output line, the member's name.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        names << line.section(' ', 0, 0);
    const QStringList wanted = {"Main.bmp",   "Zintra.bmp", "ZINRO0.BMP", "ZINRO1.BMP", "ZINRO2.BMP",
                                "ZINRO3.BMP", "ZINRO4.BMP", "ZINRO5.BMP", "ZINRO6.BMP", "ZINRO7.BMP",
                                "Pause.bmp",  "TOP10.bmp",  "rus.bmp",    "zinico.bmp", "Boom.wav",
                                "Down.wav",   "Line.wav",   "Table.wav",  "Cong.wav",   "Morvel.mid"};
    // The order counts as well as the names; Main.bmp has to lead, since the archive reader
    // refuses a file whose first entry is another.
    QCOMPARE(names, wanted);
}

QTEST_MAIN(TestContent)
#include "tst_content.moc"
