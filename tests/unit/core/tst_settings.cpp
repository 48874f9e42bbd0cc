// The settings record and the saved-game record against fixtures written byte by
// byte from their documented layouts.

#include "Fixtures.h"
#include "core/codec/SavedGame.h"
#include "core/codec/Settings.h"
#include "core/system/IoError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks both codecs against bytes laid out by hand, so an error made alike in encode and decode
// cannot cancel itself out. settingsFixture builds the 532 bytes of a settings record, and
// savedGameRecord fills its 208 bytes in place. Records are compared with these in both
// directions, then the conversions between a settings record and the game's own boss options are
// tried. The declaration here lets a whole record travel as a column of test data.
Q_DECLARE_METATYPE(TSettingsRecord)

namespace {

using fixtures::putLE;
using fixtures::putText;

QByteArray settingsFixture(qint32 top, qint32 left, qint32 effects, qint32 music, const QByteArray& title,
                           const QByteArray& icon, qint32 boss)
{
    // Four numbers take bytes 0 to 15, then come two texts of 256 bytes each, a length byte and
    // room for 255 characters, and a last number at 528. Zeros fill what a short text leaves, and
    // encode has to write them as well.
    QByteArray b(532, '\0');
    putLE(b, 0, top);
    putLE(b, 4, left);
    putLE(b, 8, effects);
    putLE(b, 12, music);
    putText(b, 16, title);
    putText(b, 272, icon);
    putLE(b, 528, boss);
    return b;
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void settingsRecord_data();
    void settingsRecord();
    void shortSettingsFileIsAnError();
    void savedGameRecord();
    void gameIntoRecordAndBack();
};

void TestSettings::settingsRecord_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<TSettingsRecord>("record");
    // The two sound switches and the boss flag are not set here, so the type's own initial values
    // have to match the -1, -1 and 0 of the fixture.
    TSettingsRecord defaults;
    defaults.Top = 115;
    defaults.Left = 271;
    defaults.BossTitle = "MS Word - for example...";
    defaults.BossIconFile = "Not assigned. MSWORD.ICO - for example...";
    QTest::newRow("defaults") << settingsFixture(115, 271, -1, -1, "MS Word - for example...",
                                                 "Not assigned. MSWORD.ICO - for example...", 0)
                              << defaults;
    TSettingsRecord ones = defaults;
    ones.EffectsOn = 1;  // a 1 read stays a 1 when written back
    ones.MusicOn = 0;
    ones.BossEnabled = -1;
    ones.Top = -500;
    ones.Left = 5000;
    ones.BossTitle = QString::fromUtf8("Müller");  // code page 1252 in the tests
    // The accented letter is the single byte FC in the file, though two bytes in UTF-8, so the
    // title's length is 6. The escape ends at the l, which is no hex digit.
    QTest::newRow("flags as stored, position off screen, accented title")
        << settingsFixture(-500, 5000, 1, 0, "M\xfcller", "Not assigned. MSWORD.ICO - for example...", -1) << ones;
}

void TestSettings::settingsRecord()
{
    QFETCH(QByteArray, fixture);
    QFETCH(TSettingsRecord, record);
    QCOMPARE(codec::settings::encode(record), fixture);
    QCOMPARE(codec::settings::decode(fixture), record);

    // A 300-character title is cut to 255.
    TSettingsRecord longTitle = record;
    longTitle.BossTitle = QString(300, 'T');
    const QByteArray bytes = codec::settings::encode(longTitle);
    QCOMPARE(quint8(bytes[16]), quint8(255));
    QCOMPARE(codec::settings::decode(bytes).BossTitle, QString(255, 'T'));
    // The title's text starts at 17, so 300 characters would run to byte 316, into the icon's
    // field at 272. From there on the bytes must be unchanged.
    QCOMPARE(bytes.mid(272), fixture.mid(272));
}

void TestSettings::shortSettingsFileIsAnError()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("zintra.zin");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(531, '\0'));
    f.close();
    QVERIFY_THROWS_EXCEPTION(sys::IoError, codec::settings::read(name));
    // a longer file is read as far as its first record
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Top and left differ, so a 2 read back shows that the second number was taken, and from the
    // start of the file.
    f.write(settingsFixture(1, 2, -1, -1, "A", "B", 0) + "trailing bytes");
    f.close();
    QCOMPARE(codec::settings::read(name).Left, 2);
}

void TestSettings::savedGameRecord()
{
    QByteArray b(208, '\0');
    putText(b, 0, "My game");
    putLE(b, 20, 1234);
    putLE(b, 24, 40);
    putLE(b, 28, 3);
    for (int i = 0; i < 128; ++i)
        b[32 + i] = char(i % 8);
    // The marker. The record built below does not set it, so the 1998 has to come from the type's
    // initial value or from encode.
    putLE(b, 160, 1998);
    const qint32 flags[] = {-1, 0, -1, 0, -1, 0};
    for (int i = 0; i < 6; ++i)
        putLE(b, 164 + 4 * i, flags[i]);
    b[188] = 4;  // next figure
    b[189] = 6;  // current figure
    b[190] = 3;  // rotation
    // A column of -1 is allowed: it is the place of the figure's origin, and playable accepts it
    // below.
    putLE(b, 192, -1);
    putLE(b, 196, 6);
    putLE(b, 200, 30);
    putLE(b, 204, 17);

    TSavedGame g;
    g.Name = "My game";
    g.Score = 1234;
    g.Lines = 40;
    g.Level = 3;
    for (int i = 0; i < 128; ++i)
        g.Glass[size_t(i)] = std::uint8_t(i % 8);
    g.ShowNext = true;
    g.RandomColor = true;
    g.ClassicRules = true;
    g.NextFig = 4;
    g.CurFig = 6;
    g.FigRot = 3;
    g.FigCol = -1;
    g.FigRow = 6;
    g.Interval = 30;
    g.LevelLines = 17;
    QCOMPARE(codec::savedgame::encode(g), b);
    QCOMPARE(codec::savedgame::encode(codec::savedgame::decode(b)), b);
    QVERIFY(codec::savedgame::playable(g));
    b[189] = 7;  // a figure that does not exist
    // decode takes the 7 as it stands and does not throw. Refusing it is left to playable, so a
    // caller has to ask before using the figure, whose numbers end at 6.
    QVERIFY(!codec::savedgame::playable(codec::savedgame::decode(b)));
    QCOMPARE(codec::savedgame::slotFileName(3), QStringLiteral("zintra3.sav"));
}

void TestSettings::gameIntoRecordAndBack()
{
    // The closing game's values: the sound switches as the game holds them
    // (a 1 read stays a 1), the boss option as a flag, long texts cut.
    const TBossOptions boss{true, QString(300, 'T'), QStringLiteral("word.ico")};
    const TSettingsRecord r = codec::settings::fromGame(40, 60, 1, 0, boss);
    // The boss option goes in as true and has to come out as -1, while the effects switch keeps
    // its 1: one is turned into a flag, the other is copied.
    QCOMPARE(codec::settings::encode(r), settingsFixture(40, 60, 1, 0, QByteArray(255, 'T'), "word.ico", -1));
    const TBossOptions back = codec::settings::bossOptions(codec::settings::decode(codec::settings::encode(r)));
    QCOMPARE(back.BossEnabled, true);
    QCOMPARE(back.BossTitle, QString(255, 'T'));
    QCOMPARE(back.BossIconFile, QStringLiteral("word.ico"));

    // Any nonzero value the file holds turns the boss option on.
    for (const qint32 stored : {-1, 1, 7}) {
        const auto read = codec::settings::decode(settingsFixture(0, 0, -1, -1, "A", "B", stored));
        QVERIFY(codec::settings::bossOptions(read).BossEnabled);
    }
    QVERIFY(
        !codec::settings::bossOptions(codec::settings::decode(settingsFixture(0, 0, -1, -1, "A", "B", 0))).BossEnabled);
    QCOMPARE(codec::settings::encode(codec::settings::fromGame(0, 0, -1, -1, TBossOptions{false, "A", "B"})),
             settingsFixture(0, 0, -1, -1, "A", "B", 0));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
