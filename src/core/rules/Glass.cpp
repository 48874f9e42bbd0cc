/*
 * Holds the glass and its arithmetic: where a figure fits, how its cells are written or cleared,
 * how full rows collapse, and what scores and intervals follow from the level. FCopy turns the
 * figure and rotation into FigCells, and the placing, drawing and erasing functions read only
 * those cells, so it must run after each change of either. Sums are made in 64 bits and then
 * limited, so extreme values stop at the bounds instead of overflowing.
 */
#include "core/rules/Glass.h"

#include <algorithm>
#include <cstdint>

int rules::levelInterval(int level)
{
    // Each level takes 165 off the interval, so level 1 gives 1485, until MinInterval stops the
    // fall.
    return int(std::max<std::int64_t>(MinInterval, SlowestInterval - 165 * std::int64_t(level)));
}

std::int32_t rules::saturatedAdd(std::int32_t value, std::int64_t amount)
{
    return std::int32_t(std::clamp<std::int64_t>(std::int64_t(value) + amount, INT32_MIN, INT32_MAX));
}

int rules::rowScore(int level, int nextHidden)
{
    // With the preview off, each level adds 2 more: level 2 gives 8 + 86 = 94 with the preview and
    // 98 without it.
    return saturatedAdd(0, 4 * std::int64_t(level) + 86 + 2 * std::int64_t(level) * nextHidden);
}

int rules::figureScore(int level, int nextHidden)
{
    return saturatedAdd(0, 4 * std::int64_t(level) + 6 + 2 * std::int64_t(level) * nextHidden);
}

int rules::entryColumn(int figure)
{
    // An odd remainder puts the figure left of the middle: a width of 3 gives column 2.
    return (GlassColumns - FigureSizes[size_t(figure)].width) / 2;
}

void GlassInit(TGameState& s)
{
    s.Glass.fill(0);
}

void FCopy(TGameState& s)
{
    // The square has one orientation whatever FigRot says, and keeps its count.
    int orientation = 0;
    if (s.FigRot != 0 && s.CurFig != 0) {
        // A negative index can only come from a damaged saved game; it is
        // treated like one past the last orientation.
        if (s.FigRot > OrientationCount[size_t(s.CurFig)] - 1 || s.FigRot < 0)
            s.FigRot = 0;
        else
            orientation = s.FigRot;
    }
    s.FigCells = FigureTable[size_t(s.CurFig)][size_t(orientation)];
}

bool TestPlace(const TGameState& s, int col, int row)
{
    for (const TFigCell& cell : s.FigCells) {
        const int x = col + cell.dx;
        const int y = row + cell.dy;
        if (y < 0)
            continue;  // above the glass: never refused, whatever the column
        if (x < 0 || x >= GlassColumns || y >= GlassRows || s.cell(x, y) != 0)
            return false;
    }
    return true;
}

bool rules::figureInPlace(const TGameState& s)
{
    // The figure is checked first because FCopy uses it as a table index.
    if (s.CurFig < 0 || s.CurFig > 6 || s.FigRow < 0)
        return false;
    // FCopy rewrites the cells and may reset the rotation, so it works on a copy and the caller's
    // state stays as it was.
    TGameState probe = s;
    FCopy(probe);
    return TestPlace(probe, probe.FigCol, probe.FigRow);
}

static void put(TGameState& s, std::uint8_t value, const CellCallback& callback)
{
    for (const TFigCell& cell : s.FigCells) {
        const int x = s.FigCol + cell.dx;
        const int y = s.FigRow + cell.dy;
        // Cells above the glass are normal for a figure just entering, as TestPlace allows them;
        // they are skipped, and no callback reports them.
        if (y < 0 || x < 0 || x >= GlassColumns || y >= GlassRows)
            continue;
        s.cell(x, y) = value;
        if (callback)
            callback(x, y);
    }
}

void FDraw(TGameState& s, const CellCallback& drawn)
{
    put(s, std::uint8_t(s.FigColor), drawn);
}

void FErase(TGameState& s, const CellCallback& erased)
{
    put(s, 0, erased);
}

int rules::removeFullRows(TGameState& s)
{
    int removed = 0;
    for (int r = 0; r < GlassRows; ++r) {
        bool full = true;
        for (int col = 0; col < GlassColumns && full; ++col)
            full = s.cell(col, r) != 0;
        if (!full)
            continue;
        // Rows are scored one by one with no bonus for several at once: three rows at level 1 with
        // the preview on give 3 * 90 = 270.
        s.Score = saturatedAdd(s.Score, rowScore(s.Level, s.NextHidden));
        s.LevelLines = saturatedAdd(s.LevelLines, 1);
        s.Lines = saturatedAdd(s.Lines, 1);
        ++removed;
        // Only the rows above move; one pass therefore finds every full row.
        for (int col = 0; col < GlassColumns; ++col) {
            // Runs upwards from the removed row so that each cell is read before it is
            // overwritten. Row 0 has nothing above it and is emptied separately.
            for (int j = r; j >= 1; --j)
                s.cell(col, j) = s.cell(col, j - 1);
            s.cell(col, 0) = 0;
        }
    }
    return removed;
}
