// The glass and figure rules on their own: shapes, turns, the placement test,
// writing and erasing the figure, the row scan and the numbers of the rules.

#include "core/rules/Glass.h"

#include <QTest>

Q_DECLARE_METATYPE(TFigureCells)

namespace {

// FCopy fills FigCells from CurFig and FigRot, so it runs after both are set, and a test that
// changes FigRot must call it again.
TGameState withFigure(int figure, int rot, int col, int row)
{
    TGameState s;
    s.CurFig = std::int8_t(figure);
    s.FigRot = std::int8_t(rot);
    s.FigCol = col;
    s.FigRow = row;
    FCopy(s);
    return s;
}

// Takes exactly 8 characters: a dot is an empty cell, a digit the cell's value. "3.3....." gives
// 3, 0, 3 and five zeros.
void fillRow(TGameState& s, int row, const char* cells)
{
    for (int c = 0; c < 8; ++c)
        s.cell(c, row) = cells[c] == '.' ? 0 : std::uint8_t(cells[c] - '0');
}

}  // namespace

// The tests share no members; each builds its own TGameState, so their order does not matter.
class TestGlass : public QObject {
    Q_OBJECT
private slots:
    void turnCycles_data();
    void turnCycles();
    void squareNeverTurns();
    void placement_data();
    void placement();
    void drawWritesOnlyCellsInTheGlass();
    void rowScan_data();
    void rowScan();
    void rules_data();
    void rules();
};

void TestGlass::turnCycles_data()
{
    QTest::addColumn<int>("figure");
    // The number of turns that brings back the starting cells. Figure 0, the square, is left to
    // squareNeverTurns.
    QTest::addColumn<int>("turnsToStart");
    QTest::newRow("bar") << 1 << 2;
    QTest::newRow("S") << 2 << 2;
    QTest::newRow("Z") << 3 << 2;
    QTest::newRow("T") << 4 << 4;
    QTest::newRow("L") << 5 << 4;
    QTest::newRow("J") << 6 << 4;
}

void TestGlass::turnCycles()
{
    QFETCH(int, figure);
    QFETCH(int, turnsToStart);
    TGameState s = withFigure(figure, 0, 3, 5);
    const auto start = s.FigCells;
    QSet<QString> seen;
    for (int turn = 1; turn <= turnsToStart; ++turn) {
        // Raised without a wrap here, as FCopy has to bring it back. For the T, the fourth turn
        // sets 4 and FCopy must make it 0.
        s.FigRot = std::int8_t(s.FigRot + 1);
        FCopy(s);
        const bool back = turn == turnsToStart;
        // Checks both ways: the cells must differ from the start on the turns before the last, and
        // match it on the last.
        QCOMPARE(s.FigCells == start, back);
        QCOMPARE(int(s.FigRot), back ? 0 : turn);
        QCOMPARE(s.FigCells, FigureTable[size_t(figure)][size_t(s.FigRot)]);
    }
}

void TestGlass::squareNeverTurns()
{
    TGameState s = withFigure(0, 0, 3, 0);
    const auto cells = s.FigCells;
    // Enough turns to take the 8-bit count past 127 to -128, so FCopy also meets negative values;
    // it ends at 300 - 256 = 44.
    for (int i = 0; i < 300; ++i) {
        s.FigRot = std::int8_t(s.FigRot + 1);
        FCopy(s);
        QCOMPARE(s.FigCells, cells);
    }
    QCOMPARE(int(s.FigRot), std::int8_t(300));  // counts on, wrapping as 8 bits
}

void TestGlass::placement_data()
{
    QTest::addColumn<int>("figure");
    QTest::addColumn<int>("rot");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("filledRow");  // glass row 0 and 1 content, '|' between
    QTest::addColumn<bool>("fits");
    // The upright bar reaches one row below its own row, here row -1, so the full rows 0 and 1 do
    // not touch it.
    QTest::newRow("all cells above a full glass") << 1 << 1 << 2 << -2 << "11111111|11111111" << true;
    // The upright bar stands one column right of its position: 2 + 1 = 3, the gap in both rows.
    QTest::newRow("upright bar in row 0, its column free") << 1 << 1 << 2 << 0 << "111.1111|111.1111" << true;
    QTest::newRow("upright bar in row 0, row 1 taken") << 1 << 1 << 2 << 0 << "111.1111|11111111" << false;
    QTest::newRow("cell in column -1") << 0 << 0 << -1 << 5 << "........|........" << false;
    QTest::newRow("cell in column 8") << 1 << 0 << 5 << 5 << "........|........" << false;
    // Its cells are in column -2 + 1 = -1 but above row 0, where the side walls do not count.
    QTest::newRow("cell in column -1 above the glass") << 1 << 1 << -2 << -2 << "........|........" << true;
    // The square covers its own row and the next, so row 14 reaches 15, the last row, and row 15
    // would need a row 16.
    QTest::newRow("square with its bottom in row 15") << 0 << 0 << 3 << 14 << "........|........" << true;
    QTest::newRow("square one row lower") << 0 << 0 << 3 << 15 << "........|........" << false;
    QTest::newRow("bar lying in row 15 cannot stand up") << 1 << 1 << 2 << 15 << "........|........" << false;
    QTest::newRow("the same bar higher stands up") << 1 << 1 << 2 << 12 << "........|........" << true;
}

void TestGlass::placement()
{
    QFETCH(int, figure);
    QFETCH(int, rot);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, filledRow);
    QFETCH(bool, fits);
    // The figure's own position stays at 0, 0: TestPlace judges the column and row it is given, so
    // a move can be tried before it is made.
    TGameState s = withFigure(figure, rot, 0, 0);
    const QStringList rows = filledRow.split('|');
    fillRow(s, 0, qPrintable(rows[0]));
    fillRow(s, 1, qPrintable(rows[1]));
    QCOMPARE(TestPlace(s, col, row), fits);
}

void TestGlass::drawWritesOnlyCellsInTheGlass()
{
    // The J at row -1: only its cells with dy 1 (row 0) are written and drawn.
    TGameState s = withFigure(6, 0, 2, -1);
    // The value FDraw writes into the glass cells, read back below.
    s.FigColor = 4;
    QList<QPoint> drawn;
    FDraw(s, [&](int c, int r) { drawn << QPoint(c, r); });
    QCOMPARE(drawn, (QList<QPoint>{{2, 0}, {3, 0}, {4, 0}}));
    QCOMPARE(int(s.cell(2, 0)), 4);
    QList<QPoint> erased;
    // Works from the same figure position, so the figure must not move between drawing and
    // erasing.
    FErase(s, [&](int c, int r) { erased << QPoint(c, r); });
    QCOMPARE(erased, drawn);
    QVERIFY(std::all_of(s.Glass.begin(), s.Glass.end(), [](auto c) { return c == 0; }));
}

void TestGlass::rowScan_data()
{
    QTest::addColumn<QStringList>("before");  // rows 12..15
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("removed");
    QTest::newRow("no full row") << QStringList{"........", "........", "1.......", "1111111."}
                                 << QStringList{"........", "........", "1.......", "1111111."} << 0;
    // Rows 13 and 15 go. Row 14 has one removed row below it and sinks to 15; row 12 has two and
    // sinks to 14.
    QTest::newRow("two full rows apart, the middle one stays")
        << QStringList{"2.......", "11111111", "3.3.....", "44444444"}
        << QStringList{"........", "........", "2.......", "3.3....."} << 2;
    // The 5 sinks one row, from 12 to 13, for the removed row 14. It does not fall on through the
    // empty rows beneath.
    QTest::newRow("cells over an empty space stay where they are")
        << QStringList{"5.......", "........", "11111111", "........"}
        << QStringList{"........", "5.......", "........", "........"} << 1;
}

void TestGlass::rowScan()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, removed);
    TGameState s;
    // The score check relies on this level: a row brings 90 at level 1, so two rows bring 180.
    s.Level = 1;
    for (int i = 0; i < 4; ++i)
        fillRow(s, 12 + i, qPrintable(before[i]));
    QCOMPARE(rules::removeFullRows(s), removed);
    for (int i = 0; i < 4; ++i) {
        QString row;
        for (int c = 0; c < 8; ++c)
            row += s.cell(c, 12 + i) ? QChar('0' + s.cell(c, 12 + i)) : QChar('.');
        QCOMPARE(row, after[i]);
    }
    QCOMPARE(s.Lines, removed);
    QCOMPARE(s.LevelLines, removed);
    QCOMPARE(s.Score, removed * 90);
}

void TestGlass::rules_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("rowScore");
    QTest::addColumn<int>("rowScoreHidden");
    QTest::addColumn<int>("figureScore");
    // Each level adds 4 to the row and figure scores and 6 to the hidden row score: from level 1
    // to 3, 90 becomes 98 and 92 becomes 104.
    QTest::newRow("level 1") << 1 << 1485 << 90 << 92 << 10;
    QTest::newRow("level 3") << 3 << 1155 << 98 << 104 << 18;
    QTest::newRow("level 9") << 9 << 165 << 122 << 140 << 42;
    // The interval drops by 165 a level, from 1485 at level 1 to 165 at level 9. Level 10 would
    // reach 0, so the floor of 55 takes over, while the scores keep growing.
    QTest::newRow("level 10 at the floor") << 10 << 55 << 126 << 146 << 46;
    QTest::newRow("level 14 stays at the floor") << 14 << 55 << 142 << 170 << 62;
}

void TestGlass::rules()
{
    QFETCH(int, level);
    QFETCH(int, interval);
    QFETCH(int, rowScore);
    QFETCH(int, rowScoreHidden);
    QFETCH(int, figureScore);
    QCOMPARE(rules::levelInterval(level), interval);
    QCOMPARE(rules::rowScore(level, 0), rowScore);
    QCOMPARE(rules::rowScore(level, 1), rowScoreHidden);
    QCOMPARE(rules::figureScore(level, 0), figureScore);
    // Indexed by figure number: the square, two cells wide, enters at column 3 and so fills the
    // middle columns 3 and 4; the others enter at 2.
    const int entry[] = {3, 2, 2, 2, 2, 2, 2};
    for (int f = 0; f < 7; ++f)
        QCOMPARE(rules::entryColumn(f), entry[f]);
}

QTEST_GUILESS_MAIN(TestGlass)
#include "tst_glass.moc"
