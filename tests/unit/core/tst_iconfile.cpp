// The first look at a disguise icon file: directories written by hand from the
// icon layout, with PNG and bitmap pictures whose headers declare their size.

#include "Fixtures.h"
#include "core/codec/IconFile.h"

#include <QTest>

namespace {

using fixtures::be;
using fixtures::putLE;

QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    b[0] = char(v & 0xff);
    b[1] = char((v >> 8) & 0xff);
    return b;
}

QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    putLE(b, 0, v);
    return b;
}

// The start of a PNG picture: signature and the IHDR chunk with its size.
QByteArray png(int width, int height)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be(13, 4) + "IHDR" + be(quint32(width), 4) + be(quint32(height), 4) +
        QByteArray(5 + 4, '\0');
}

// A bitmap picture's header (40 bytes): its height counts picture and mask.
QByteArray bitmap(int width, int height)
{
    return le32(40) + le32(width) + le32(2 * height) + QByteArray(28, '\0');
}

// An icon directory (type 1) of the pictures, each placed after the directory.
QByteArray icon(const QList<QByteArray>& pictures, int type = 1, int count = -1)
{
    QByteArray head = le16(0) + le16(type) + le16(count < 0 ? int(pictures.size()) : count);
    qint32 offset = qint32(6 + 16 * pictures.size());
    QByteArray data;
    for (const QByteArray& p : pictures) {
        head += QByteArray(8, '\0') + le32(qint32(p.size())) + le32(offset);
        offset += qint32(p.size());
        data += p;
    }
    return head + data;
}

}  // namespace

class TestIconFile : public QObject {
    Q_OBJECT
private slots:
    void acceptable_data();
    void acceptable();
};

void TestIconFile::acceptable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("16 and 32 pixel bitmaps") << icon({bitmap(16, 16), bitmap(32, 32)}) << true;
    QTest::newRow("a 256 pixel PNG") << icon({png(256, 256)}) << true;
    QTest::newRow("a 4096 pixel PNG") << icon({bitmap(32, 32), png(4096, 4096)}) << false;
    QTest::newRow("a PNG 257 pixels high") << icon({png(16, 257)}) << false;
    QTest::newRow("a 512 pixel bitmap") << icon({bitmap(512, 512)}) << false;
    QTest::newRow("no pictures") << icon({}) << false;
    QTest::newRow("a cursor file") << icon({bitmap(32, 32)}, 2) << false;
    QTest::newRow("more entries than the file holds") << icon({bitmap(32, 32)}, 1, 9) << false;
    QTest::newRow("a picture running past the end") << icon({bitmap(32, 32)}).chopped(1) << false;
    QTest::newRow("a PNG file") << png(32, 32) << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("larger than an icon file can be")
        << icon({bitmap(32, 32) + QByteArray(codec::iconfile::MaxFileSize, '\0')}) << false;
}

void TestIconFile::acceptable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QCOMPARE(codec::iconfile::acceptable(bytes), accepted);
}

QTEST_APPLESS_MAIN(TestIconFile)
#include "tst_iconfile.moc"
