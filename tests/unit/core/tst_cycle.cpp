// The game's cycle without a window: what a tick, a new game, a move and a turn
// do to the state, and what they report.

#include "core/rules/Cycle.h"

#include <QTest>

namespace {

// A game of the square (figure 0) at level 1, the preview on, colours on; the
// rows are given from row 15 (the bottom) upwards.
TGameState game(int figRow, const QStringList& bottomRows, int next = 0)
{
    TGameState s;
    s.GameOn = true;
    s.Level = 1;
    s.CurFig = 0;
    s.NextFig = std::int8_t(next);
    // The square is two columns wide, so in a glass of eight it enters at (8 - 2) / 2 = 3. The
    // rows "111..111" leave just columns 3 and 4 open for it.
    s.FigCol = 3;
    s.FigRow = figRow;
    s.FigColor = 3;
    // Has to follow the lines that choose the figure; a test that changes CurFig later calls it
    // again.
    FCopy(s);
    // bottomRows[0] goes to row 15, bottomRows[1] to row 14 and so on up. A digit becomes the
    // cell's colour, a dot an empty cell.
    for (int i = 0; i < bottomRows.size(); ++i)
        for (int c = 0; c < GlassColumns; ++c)
            s.cell(c, GlassRows - 1 - i) = bottomRows[i][c] == '.' ? 0 : std::uint8_t(bottomRows[i][c].unicode() - '0');
    // Comes last because the loop also writes the empty cells, and would wipe out anything drawn
    // earlier in those rows.
    FDraw(s);
    return s;
}

}  // namespace

class TestCycle : public QObject {
    Q_OBJECT
private slots:
    void tick_data();
    void tick();
    void blockedEntry_data();
    void blockedEntry();
    void levelRisesAfterMoreThan20Rows();
    void newGameAndEntry();
    void moveAndTurnReportWhetherTheyFit();
    void colours();
};

void TestCycle::tick_data()
{
    QTest::addColumn<int>("figRow");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("dropHeld");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rowsRemoved");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("figRowAfter");
    // The kinds travel through the table as int, which needs no metatype of its own.
    const int fell = int(rules::cycle::TickOutcome::Kind::Fell), landed = int(rules::cycle::TickOutcome::Kind::Landed),
              over = int(rules::cycle::TickOutcome::Kind::GameOver);
    QTest::newRow("a fall step") << 5 << QStringList() << false << fell << 0 << 0 << 6;
    QTest::newRow("a fall step of a drop scores 1") << 5 << QStringList() << true << fell << 0 << 1 << 6;
    // At row 14 the square covers rows 14 and 15, the floor, so this tick lands it. The 10 points
    // are for the next figure, now at row 0.
    QTest::newRow("a landing without rows: the next figure's score")
        << 14 << QStringList() << false << landed << 0 << 10 << 0;
    // The square fills columns 3 and 4 of both rows: 2 * 90 for the rows and 10 for the next
    // figure, 190.
    QTest::newRow("a landing that removes two rows")
        << 14 << QStringList{"111..111", "111..111"} << false << landed << 2 << 2 * 90 + 10 << 0;
    // The twelve rows fill column 3 from row 13 up to row 2, so the square at row 1 cannot fall.
    // It stays there and covers row 1, which the next square needs when it enters at row 0. The
    // score stays 0.
    QTest::newRow("a landing that leaves no room ends the game")
        << 1 << QStringList{"111..111", "111..111"} + QStringList(12, "...1....") << false << over << 0 << 0 << 0;
}

void TestCycle::tick()
{
    QFETCH(int, figRow);
    QFETCH(QStringList, rows);
    QFETCH(bool, dropHeld);
    QFETCH(int, kind);
    QFETCH(int, rowsRemoved);
    QFETCH(int, score);
    QFETCH(int, figRowAfter);
    TGameState s = game(figRow, rows);
    s.DropHeld = dropHeld;
    // The fixed seed makes each run draw the same figures. The figure that enters on a landing is
    // the NextFig set by game(), not one drawn here.
    RandomEngine random(1);
    const rules::cycle::TickOutcome outcome = rules::cycle::tick(s, GameOptions{}, random, {}, {});
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(outcome.rowsRemoved, rowsRemoved);
    QCOMPARE(s.Score, score);
    QCOMPARE(s.FigRow, figRowAfter);
    QCOMPARE(s.GameOn, kind != int(rules::cycle::TickOutcome::Kind::GameOver));
    if (outcome.landed())
        QVERIFY(!s.DropHeld);
}

void TestCycle::blockedEntry_data()
{
    // The next figure enters at row 0 of a glass whose top rows are given.
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("row0");
    QTest::addColumn<QString>("row1");
    QTest::addColumn<bool>("over");
    QTest::addColumn<int>("figCol");
    // Columns 4 and 5 are free, so the square would fit one column to the right, yet that place is
    // not tried for it.
    QTest::newRow("the square blocked at its entry ends the game") << 0 << "........"
                                                                   << "...1...." << true << 3;
    QTest::newRow("the bar blocked at its entry ends the game, with room a column right") << 1 << "..1....."
                                                                                          << "........" << true << 2;
    // The T is three columns wide and enters at (8 - 3) / 2 = 2, rounded down. The filled cell in
    // column 2 of row 1 blocks it there, and column 3 has room.
    QTest::newRow("the T blocked at its entry takes the column to the right") << 4 << "........"
                                                                              << "..1....." << false << 3;
    QTest::newRow("the S blocked at its entry takes the column to the right") << 2 << "........"
                                                                              << "..1....." << false << 3;
    // Both places are blocked. FigCol stays at 3, the last one tried.
    QTest::newRow("the T blocked at its entry and a column right ends the game") << 4 << "........"
                                                                                 << "..11...." << true << 3;
    // The filled cell lies just left of the square's columns 3 and 4 and does not touch it.
    QTest::newRow("the square with room enters") << 0 << "........"
                                                 << "..1....." << false << 3;
}

void TestCycle::blockedEntry()
{
    QFETCH(int, next);
    QFETCH(QString, row0);
    QFETCH(QString, row1);
    QFETCH(bool, over);
    QFETCH(int, figCol);
    TGameState s = game(14, {}, next);  // the square lands at the bottom on this tick
    // Written after game() has drawn the square at rows 14 and 15, so the two top rows hold
    // nothing but the obstacle.
    for (int c = 0; c < GlassColumns; ++c) {
        s.cell(c, 0) = row0[c] == '.' ? 0 : 1;
        s.cell(c, 1) = row1[c] == '.' ? 0 : 1;
    }
    RandomEngine random(1);
    const rules::cycle::TickOutcome outcome = rules::cycle::tick(s, GameOptions{}, random, {}, {});
    QCOMPARE(outcome.kind, over ? rules::cycle::TickOutcome::Kind::GameOver : rules::cycle::TickOutcome::Kind::Landed);
    QCOMPARE(s.GameOn, !over);
    // The next figure becomes the current one even when it finds no room.
    QCOMPARE(int(s.CurFig), next);
    QCOMPARE(s.FigCol, figCol);
    // A game that ends neither scores the new figure nor writes it.
    QCOMPARE(s.Score, over ? 0 : 10);
    if (over) {
        for (int c = 0; c < GlassColumns; ++c) {
            QCOMPARE(s.cell(c, 0) != 0, row0[c] != '.');
            QCOMPARE(s.cell(c, 1) != 0, row1[c] != '.');
        }
    } else {
        // The first cell of the figure in its unturned position. It entered at row 0, so dy is
        // already the row in the glass, while the column needs the figCol that was finally taken.
        const TFigCell first = FigureTable[size_t(next)][0][0];
        QVERIFY(s.cell(figCol + first.dx, first.dy) != 0);
    }
}

void TestCycle::levelRisesAfterMoreThan20Rows()
{
    // The square completes row 15 only; row 14 holds just its own two cells.
    TGameState s = game(14, {"111..111"});
    // The one row removed makes 21, the first count above 20. The level rises and the count starts
    // again at 0.
    s.LevelLines = 20;
    // In tick_data a row brings 90 points and the next figure 10, more than the 50 left, so an
    // unchecked sum would overflow.
    s.Score = INT32_MAX - 50;  // the score stops at the largest value
    RandomEngine random(1);
    const auto outcome = rules::cycle::tick(s, GameOptions{}, random, {}, {});
    QVERIFY(outcome.levelRose);
    QCOMPARE(s.Level, 2);
    QCOMPARE(s.LevelLines, 0);
    QCOMPARE(s.Score, INT32_MAX);
    // At level 2 this is 1650 - 330 = 1320. While a drop is held, the fixed DropInterval takes the
    // place of the level's interval.
    QCOMPARE(rules::cycle::interval(s), 1650 - 2 * 165);
    s.DropHeld = true;
    QCOMPARE(rules::cycle::interval(s), DropInterval);
}

void TestCycle::newGameAndEntry()
{
    // Starts from a used glass, score and drop key, so that the checks below see whether newGame
    // clears them.
    TGameState s = game(5, {"11111111"});
    s.Score = 99;
    s.DropHeld = true;  // Space held when the last game ended
    GameOptions options;
    options.StartLevel = 7;
    options.ShowNextFigure = false;
    RandomEngine random(1);
    // The pair fixes the current figure as 1 and the next as 4, in place of random ones.
    rules::cycle::newGame(s, options, random, std::pair(1, 4));
    QCOMPARE(s.Glass, (std::array<std::uint8_t, GlassSize>{}));
    QCOMPARE(s.Level, 7);
    QCOMPARE(s.Score, 0);
    QCOMPARE(int(s.CurFig), 1);
    QCOMPARE(int(s.NextFig), 4);
    // The figure waits one row above the glass until the first tick.
    QCOMPARE(s.FigRow, -1);
    QCOMPARE(s.FigCol, 2);  // the bar enters at (8 - 4) / 2
    QVERIFY(!s.DropHeld);
    // newGame only sets up the state; enterPlay then turns GameOn on, takes over the preview
    // option and gives the figure its colour. The tick below needs both calls, in this order.
    rules::cycle::enterPlay(s, options, random);
    QVERIFY(s.GameOn);
    QCOMPARE(s.NextHidden, 1);
    QCOMPARE(s.FigColor, int(FigureColors[1]));
    // The first tick brings the figure into row 0.
    QCOMPARE(int(rules::cycle::tick(s, options, random, {}, {}).kind), int(rules::cycle::TickOutcome::Kind::Fell));
    QCOMPARE(s.FigRow, 0);
}

void TestCycle::moveAndTurnReportWhetherTheyFit()
{
    TGameState s = game(14, {});
    // Puts the square against the left wall, so a step to the left has no room and must leave
    // FigCol as it was.
    s.FigCol = 0;
    QVERIFY(!rules::cycle::moveFigure(s, -1, {}, {}));
    QCOMPARE(s.FigCol, 0);
    int drawn = 0;
    // The callback only counts its calls; one step of the square makes four.
    QVERIFY(rules::cycle::moveFigure(s, +1, {}, [&](int, int) { ++drawn; }));
    QCOMPARE(s.FigCol, 1);
    QCOMPARE(drawn, 4);
    s.CurFig = 1;  // the bar lying on the floor cannot stand up there
    s.FigRow = 15;
    // CurFig was changed by hand, so FCopy has to run again before the turn, as in game().
    FCopy(s);
    QVERIFY(!rules::cycle::turnFigure(s, {}, {}));
    // A refused turn must leave the rotation unchanged.
    QCOMPARE(int(s.FigRot), 0);
}

void TestCycle::colours()
{
    RandomEngine random(7);
    GameOptions options;
    QCOMPARE(rules::cycle::figureColour(4, options, random), int(FigureColors[4]));
    options.ColorFigures = false;
    // With ColorFigures off the figure's own colour is ignored.
    QCOMPARE(rules::cycle::figureColour(4, options, random), PlainColour);
    // Switched back on, because the random colour is tested together with coloured figures.
    options.ColorFigures = true;
    options.RandomColor = true;
    // Fifty draws test the range, 1 to PlainColour with both ends allowed. The value 0 would be an
    // empty cell.
    for (int i = 0; i < 50; ++i) {
        const int c = rules::cycle::figureColour(0, options, random);
        QVERIFY(c >= 1 && c <= PlainColour);
    }
}

// These tests need neither an event loop nor an application object, so none is created.
QTEST_APPLESS_MAIN(TestCycle)
#include "tst_cycle.moc"
