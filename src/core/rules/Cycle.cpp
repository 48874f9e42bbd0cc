/*
 * Runs the game's cycle on a TGameState, using the glass functions to test, write and clear cells.
 * A new game goes through newGame and then enterPlay, which computes the figure's cells; only
 * after that can ticks, moves and turns work. Each of those lifts the figure out of the glass,
 * tests the new place and writes the figure back, so between calls the glass contains the falling
 * figure, except after a game over.
 */
#include "core/rules/Cycle.h"

namespace rules::cycle {

int randomFigure(RandomEngine& random)
{
    return std::uniform_int_distribution<int>(0, FigureCount - 1)(random);
}

int figureColour(int figure, const GameOptions& options, RandomEngine& random)
{
    if (!options.ColorFigures)
        return PlainColour;
    if (options.RandomColor)
        return std::uniform_int_distribution<int>(1, PlainColour)(random);
    return FigureColors[size_t(figure)];
}

void newGame(TGameState& s, const GameOptions& options, RandomEngine& random,
             std::optional<std::pair<int, int>> figures)
{
    GlassInit(s);
    s.DropHeld = false;  // a drop held in the last game does not carry into this one
    s.Level = options.StartLevel;
    s.Score = 0;
    s.Lines = 0;
    s.LevelLines = 0;
    s.CurFig = std::int8_t(randomFigure(random));
    s.NextFig = std::int8_t(randomFigure(random));
    // Given figures replace the drawn ones only after both draws, so the random engine has moved
    // on in either case.
    if (figures) {
        s.CurFig = std::int8_t(figures->first);
        s.NextFig = std::int8_t(figures->second);
    }
    s.FigRot = 0;
    // The first tick adds one before it tests, which brings the figure to row 0.
    s.FigRow = -1;
    s.FigCol = rules::entryColumn(s.CurFig);
}

void enterPlay(TGameState& s, const GameOptions& options, RandomEngine& random)
{
    s.NextHidden = options.ShowNextFigure ? 0 : 1;
    s.GameOn = true;
    s.FigColor = figureColour(s.CurFig, options, random);
    FCopy(s);
}

void placeResumedFigure(TGameState& s)
{
    ++s.FigRow;
}

TickOutcome tick(TGameState& s, const GameOptions& options, RandomEngine& random, const CellCallback& erased,
                 const CellCallback& drawn)
{
    TickOutcome outcome;
    // The figure must leave the glass before the test, or its own cells would count as obstacles.
    FErase(s, erased);
    ++s.FigRow;
    if (!TestPlace(s, s.FigCol, s.FigRow)) {
        // Landing: the figure stays where it was.
        --s.FigRow;
        FDraw(s, drawn);
        outcome.kind = TickOutcome::Kind::Landed;
        s.DropHeld = false;
        // Needs the landed figure already redrawn, since its cells complete the rows. The rows are
        // scored at the level before any rise below.
        outcome.rowsRemoved = rules::removeFullRows(s);
        s.CurFig = s.NextFig;
        s.NextFig = std::int8_t(randomFigure(random));
        s.FigColor = figureColour(s.CurFig, options, random);
        s.FigRot = 0;
        FCopy(s);
        s.FigRow = 0;
        s.FigCol = rules::entryColumn(s.CurFig);
        if (!TestPlace(s, s.FigCol, 0)) {
            // Only the square and the bar end the game at once; the other figures
            // get one more try a column to the right.
            bool over = true;
            if (s.CurFig != 0 && s.CurFig != 1) {
                ++s.FigCol;
                over = !TestPlace(s, s.FigCol, 0);
            }
            if (over) {
                // The new figure is never written, and neither its score nor a
                // level rise counts.
                s.GameOn = false;
                outcome.kind = TickOutcome::Kind::GameOver;
                return outcome;
            }
        }
        s.Score = rules::saturatedAdd(s.Score, rules::figureScore(s.Level, s.NextHidden));
        // The rise comes at the 21st row, and rows beyond it are not carried over: 19 rows plus a
        // landing that removes 4 make 23, which gives one level and a count of 0.
        if (s.LevelLines > LevelLinesLimit) {
            ++s.Level;
            s.LevelLines = 0;
            outcome.levelRose = true;
        }
    }
    FDraw(s, drawn);
    // A held drop earns one point per tick, unless the option is on. The landing tick earns none,
    // because landing has already ended the drop.
    if (s.DropHeld && !options.DropWhileKeyPressed)
        s.Score = rules::saturatedAdd(s.Score, 1);
    return outcome;
}

bool moveFigure(TGameState& s, int d, const CellCallback& erased, const CellCallback& drawn)
{
    FErase(s, erased);
    const bool fits = TestPlace(s, s.FigCol + d, s.FigRow);
    if (fits)
        s.FigCol += d;
    FDraw(s, drawn);
    return fits;
}

bool turnFigure(TGameState& s, const CellCallback& erased, const CellCallback& drawn)
{
    // Subtracting one would not undo a refused turn, because FCopy wraps the rotation: with two
    // orientations, 1 becomes 2 and then 0, while the figure has to return to 1.
    const std::int8_t remembered = s.FigRot;
    FErase(s, erased);
    s.FigRot = std::int8_t(s.FigRot + 1);
    FCopy(s);
    const bool fits = TestPlace(s, s.FigCol, s.FigRow);
    if (!fits) {
        // The cells must be computed again for the old rotation before the figure is drawn.
        s.FigRot = remembered;
        FCopy(s);
    }
    FDraw(s, drawn);
    return fits;
}

int interval(const TGameState& s)
{
    return s.DropHeld ? DropInterval : rules::levelInterval(s.Level);
}

}  // namespace rules::cycle
