// A running game into its saved-game record and back, and the checks a slot
// file passes before it is resumed: all without a window.

#include "FileLimit.h"
#include "Fixtures.h"
#include "GameFixtures.h"
#include "core/codec/SavedGame.h"
#include "core/rules/Glass.h"
#include "core/system/IoError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <climits>

namespace {

using fixtures::playableGame;

}  // namespace

// Takes a running game through a full circle: into a record, into 208 bytes, back into a record
// and from there into another game. The other cases put slot files on disk, whole, cut short or
// with one field out of range, and check what readSlot, slotName and writeSlot make of them. Slot
// names are relative, so initTestCase has to move the process into dir_ before a slot is touched.
// The cases share that folder but keep to slots 2, 4 and 5, so their order does not matter.
class TestSavedGame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void gameIntoRecordAndBack();
    void valuesPlayCannotProduce_data();
    void valuesPlayCannotProduce();
    void readingSlots_data();
    void readingSlots();
    void writingSlots();

private:
    QTemporaryDir dir_;
};

void TestSavedGame::initTestCase()
{
    QVERIFY(dir_.isValid());
    // slotFileName gives a bare name such as zintra2.sav, so without this the cases would write
    // and remove slots in whatever folder the tests were started from.
    QVERIFY(QDir::setCurrent(dir_.path()));
}

void TestSavedGame::gameIntoRecordAndBack()
{
    TGameState s;
    s.Score = 777;
    s.Lines = 30;
    s.Level = 2;
    s.LevelLines = 9;
    s.CurFig = 5;
    s.NextFig = 2;
    s.FigRot = 1;
    s.FigCol = 3;
    s.FigRow = 6;
    s.FigColor = 5;
    s.cell(0, 15) = 1;  // a landed cell, bottom left
    // Puts the falling figure into the glass, as during play. The copy taken next shows whether
    // fromGame, which leaves the figure out of the record, did so without changing this game.
    FDraw(s);
    const auto glassWithFigure = s.Glass;
    GameOptions o;
    o.ShowNextFigure = false;
    o.ColorFigures = true;
    o.RandomColor = true;
    o.DropWhileKeyPressed = true;
    o.SuperLevel = false;
    o.ClassicRules = true;

    const TSavedGame g = codec::savedgame::fromGame("Tea break", s, o, 1320);
    QCOMPARE(s.Glass, glassWithFigure);  // the running game keeps its figure
    QCOMPARE(g.Name, QByteArray("Tea break"));
    QCOMPARE(g.FigRow, 5);  // one above the figure's row
    QCOMPARE(g.Interval, 1320);
    QCOMPARE(g.Marker, SavedGameMarker);
    TGameState landed;
    landed.cell(0, 15) = 1;
    QCOMPARE(g.Glass, landed.Glass);  // without the falling figure
    QVERIFY(codec::savedgame::playable(g) && codec::savedgame::figureFits(g));

    // The options are stored as flags: -1 ticked, 0 unticked.
    const QByteArray bytes = codec::savedgame::encode(g);
    // In the record's order, not that of the assignments above: the fourth flag, at 164 + 4 * 3 =
    // 176, is SuperLevel and the first is ShowNextFigure. Checked as bytes, because encode and
    // decode could both change the order and still agree with each other.
    const qint32 flags[] = {0, -1, -1, 0, -1, -1};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 164 + 4 * i), flags[i]);
    QCOMPARE(codec::savedgame::decode(bytes), g);  // every field back as it was

    TGameState back;
    back.DropHeld = true;  // Space held when the slot was loaded
    GameOptions backOptions;
    backOptions.StartLevel = 7;
    // resume writes into a game and options that already exist, so what it leaves alone matters
    // too: the held drop has to be cleared, while StartLevel has to stay at 7.
    codec::savedgame::resume(codec::savedgame::decode(bytes), back, backOptions);
    QCOMPARE(back.Glass, landed.Glass);
    QCOMPARE(back.FigRow, 5);  // the resume's fall step brings it to row 6
    QCOMPARE(back.FigCol, 3);
    QCOMPARE(int(back.FigRot), 1);
    QCOMPARE(int(back.CurFig), 5);
    QCOMPARE(int(back.NextFig), 2);
    QCOMPARE(back.Score, 777);
    QCOMPARE(back.Lines, 30);
    QCOMPARE(back.Level, 2);
    QCOMPARE(back.LevelLines, 9);
    QCOMPARE(back.ResumeInterval, 1320);
    QVERIFY(back.GameLoaded);
    QVERIFY(!back.DropHeld);
    QCOMPARE(backOptions.StartLevel, 7);  // not part of a saved game
    QCOMPARE(backOptions.ShowNextFigure, o.ShowNextFigure);
    QCOMPARE(backOptions.ColorFigures, o.ColorFigures);
    QCOMPARE(backOptions.RandomColor, o.RandomColor);
    QCOMPARE(backOptions.DropWhileKeyPressed, o.DropWhileKeyPressed);
    QCOMPARE(backOptions.SuperLevel, o.SuperLevel);
    QCOMPARE(backOptions.ClassicRules, o.ClassicRules);

    // Any nonzero flag a file holds reads as ticked.
    QByteArray odd = bytes;
    qToLittleEndian<qint32>(5, odd.data() + 164 + 4 * 3);
    QVERIFY(codec::savedgame::decode(odd).SuperLevel);
}

void TestSavedGame::valuesPlayCannotProduce_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("loads");
    QTest::newRow("as play leaves it") << "none" << qint64(0) << true;
    QTest::newRow("row at the largest value") << "row" << qint64(INT_MAX) << false;
    QTest::newRow("row far above the glass") << "row" << qint64(-100000) << false;
    // The record's row is one above the figure's. 12 therefore means row 13 once the resume's fall
    // step is done, which still fits, and 13 means row 14, where a cell of the figure would lie
    // below row 15, the last.
    QTest::newRow("figure reaching below the glass") << "row" << qint64(13) << false;
    QTest::newRow("lowest row play leaves") << "row" << qint64(12) << true;
    QTest::newRow("column far right") << "col" << qint64(1000) << false;
    QTest::newRow("column far left") << "col" << qint64(-1000) << false;
    QTest::newRow("figure half outside") << "col" << qint64(7) << false;
    QTest::newRow("figure on a landed cell") << "cell" << qint64(0) << false;
    QTest::newRow("level at the largest value") << "level" << qint64(INT_MAX) << false;
    QTest::newRow("level 0") << "level" << qint64(0) << false;
    QTest::newRow("level above what the lines allow") << "level" << qint64(13) << false;
    QTest::newRow("highest level the lines allow") << "level" << qint64(12) << true;
    QTest::newRow("negative score") << "score" << qint64(-1) << false;
    QTest::newRow("score near the largest value") << "score" << qint64(INT_MAX - 5) << true;
    QTest::newRow("negative lines") << "lines" << qint64(-45) << false;
    QTest::newRow("more level lines than a level holds") << "levellines" << qint64(21) << false;
    QTest::newRow("negative level lines") << "levellines" << qint64(-1) << false;
    QTest::newRow("interval 0") << "interval" << qint64(0) << false;
    QTest::newRow("interval slower than any level") << "interval" << qint64(100000) << false;
    QTest::newRow("figure 7") << "figure" << qint64(7) << false;
    QTest::newRow("cell colour 8") << "colour" << qint64(8) << false;
}

void TestSavedGame::valuesPlayCannotProduce()
{
    QFETCH(QString, field);
    QFETCH(qint64, value);
    QFETCH(bool, loads);
    TSavedGame g = playableGame();
    const auto v = std::int32_t(value);
    // The row's field matches at most one of these, so the rest stays as playableGame made it and
    // a refusal can be put down to that field. "none" matches nothing and tries the base game
    // itself.
    if (field == "row")
        g.FigRow = v;
    if (field == "col")
        g.FigCol = v;
    if (field == "level")
        g.Level = v;
    if (field == "score")
        g.Score = v;
    if (field == "lines")
        g.Lines = v;
    if (field == "levellines")
        g.LevelLines = v;
    if (field == "interval")
        g.Interval = v;
    if (field == "figure")
        g.CurFig = std::int8_t(v);
    if (field == "colour")
        g.Glass[0] = std::uint8_t(v);
    if (field == "cell") {  // a landed cell where the figure's first cell stands
        const TFigCell first = FigureTable[size_t(g.CurFig)][size_t(g.FigRot)][0];
        // The glass is stored column by column, so the index is column * GlassRows + row, and the
        // + 1 makes up for the record's row being one above the figure's. With 16 rows, a cell in
        // column 3, row 7 is index 3 * 16 + 7 = 55.
        g.Glass[size_t((g.FigCol + first.dx) * GlassRows + g.FigRow + 1 + first.dy)] = 2;
    }
    fixtures::writeFile(codec::savedgame::slotFileName(2), codec::savedgame::encode(g));
    if (loads) {
        const auto read = codec::savedgame::readSlot(2);
        QVERIFY(read);
        QCOMPARE(codec::savedgame::encode(*read), codec::savedgame::encode(g));
        return;
    }
    try {
        (void)codec::savedgame::readSlot(2);
        // QFAIL also leaves the function. Without it a damaged slot that loaded would run off the
        // end of the try block and pass.
        QFAIL("a damaged saved game was accepted");
    } catch (const sys::IoError& e) {
        QCOMPARE(e.message(), QStringLiteral("The saved game is damaged: zintra2.sav"));
    }
}

void TestSavedGame::readingSlots_data()
{
    QTest::addColumn<int>("size");  // -1: no file
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("named");
    QTest::newRow("no file: an empty slot") << -1 << QString() << false;
    QTest::newRow("empty file") << 0 << "Read beyond end of file: zintra4.sav" << false;
    QTest::newRow("one byte short") << 207 << "Read beyond end of file: zintra4.sav" << false;
    QTest::newRow("one record") << 208 << QString() << true;
    QTest::newRow("longer: the first record") << 300 << QString() << true;
}

void TestSavedGame::readingSlots()
{
    QFETCH(int, size);
    QFETCH(QString, error);
    QFETCH(bool, named);
    const QString file = codec::savedgame::slotFileName(4);
    QFile::remove(file);
    // The record and 100 bytes more make 308, cut to the size wanted: 207 loses the record's last
    // byte, 208 is the record exactly and 300 leaves 92 bytes behind it.
    if (size >= 0)
        fixtures::writeFile(file, (codec::savedgame::encode(playableGame()) + QByteArray(100, 'x')).left(size));
    // Stands outside the try block because slotName must not throw here: an empty or short file
    // gives no name, just as a missing one does, while readSlot reports it as an error.
    QCOMPARE(codec::savedgame::slotName(4), named ? std::optional<QByteArray>("Base") : std::nullopt);
    try {
        const auto read = codec::savedgame::readSlot(4);
        QVERIFY2(error.isEmpty(), "no error");
        QCOMPARE(bool(read), size >= 0);
    } catch (const sys::IoError& e) {
        QCOMPARE(e.message(), error);
    }
    QCOMPARE(QFile::exists(file), size >= 0);  // reading never deletes
}

void TestSavedGame::writingSlots()
{
    // What writeSlot writes, readSlot reads back; a write that fails for real
    // (a file size limit, in the kernel) leaves the old slot byte for byte.
    TSavedGame game = playableGame();
    game.Name = "First";
    codec::savedgame::writeSlot(5, game);
    const auto first = codec::savedgame::readSlot(5);
    QVERIFY(first);
    QCOMPARE(first->Name, QByteArray("First"));
    const QByteArray before = fixtures::readFile(codec::savedgame::slotFileName(5));
    QCOMPARE(before.size(), codec::savedgame::RecordSize);

    game.Name = "Second";
    {
        // 100 bytes is less than the 208 of a record, so the new slot cannot be written whole. The
        // inner block ends the limit's life before the old slot is read back.
        fixtures::FileSizeLimit limit(100);
        try {
            codec::savedgame::writeSlot(5, game);
            QFAIL("the write past the limit succeeded");
        } catch (const sys::IoError& e) {
            QCOMPARE(e.message(), QStringLiteral("File too large: zintra5.sav"));
        }
    }
    QCOMPARE(fixtures::readFile(codec::savedgame::slotFileName(5)), before);
    // Hidden files are listed too, so a partly written file left beside the slot under a similar
    // name would show up.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden).filter("zintra5"), QStringList{"zintra5.sav"});
}

QTEST_GUILESS_MAIN(TestSavedGame)
#include "tst_savedgame.moc"
