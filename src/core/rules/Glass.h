#pragma once

// The glass and the seven figures: the shape tables, the orientation copy, the
// placement test, writing the falling figure into the glass and taking it out,
// the row scan, and the numbers of the game's rules. No window here.

#include "core/rules/GameState.h"

#include <array>
#include <functional>

using TFigureCells = std::array<TFigCell, 4>;
struct TFigureSize {
    std::uint8_t width, height;
};

namespace rules::figure_cells {
constexpr TFigCell c(int dx, int dy)
{
    return {std::int8_t(dx), std::int8_t(dy)};
}
constexpr TFigureCells none{};

// Cells in their stored order; orientation k + 1 is a quarter turn anticlockwise
// of orientation k on screen (for the bar, S and Z, orientation 1 is upright).
constexpr std::array<std::array<TFigureCells, 4>, 7> table()
{
    return {{
        {{{c(0, 0), c(1, 0), c(0, 1), c(1, 1)}, none, none, none}},
        {{{c(0, 0), c(1, 0), c(2, 0), c(3, 0)}, {c(1, -2), c(1, -1), c(1, 0), c(1, 1)}, none, none}},
        {{{c(1, 0), c(2, 0), c(0, 1), c(1, 1)}, {c(0, -1), c(0, 0), c(1, 0), c(1, 1)}, none, none}},
        {{{c(0, 0), c(1, 0), c(1, 1), c(2, 1)}, {c(1, -1), c(1, 0), c(0, 0), c(0, 1)}, none, none}},
        {{{c(1, 0), c(0, 1), c(1, 1), c(2, 1)},
          {c(1, 0), c(1, 1), c(0, 1), c(1, 2)},
          {c(0, 1), c(1, 1), c(2, 1), c(1, 2)},
          {c(1, 0), c(1, 1), c(1, 2), c(2, 1)}}},
        {{{c(2, 0), c(0, 1), c(1, 1), c(2, 1)},
          {c(0, 0), c(1, 0), c(1, 1), c(1, 2)},
          {c(0, 1), c(0, 2), c(1, 1), c(2, 1)},
          {c(1, 0), c(1, 1), c(1, 2), c(2, 2)}}},
        {{{c(0, 0), c(0, 1), c(1, 1), c(2, 1)},
          {c(1, 0), c(1, 1), c(1, 2), c(0, 2)},
          {c(0, 1), c(1, 1), c(2, 1), c(2, 2)},
          {c(1, 0), c(1, 1), c(1, 2), c(2, 0)}}},
    }};
}
}  // namespace rules::figure_cells

// Figures 0..6: square, bar, S, Z, T, L, J; four orientations at most.
inline constexpr std::array<std::array<TFigureCells, 4>, 7> FigureTable = rules::figure_cells::table();

inline constexpr std::array<TFigureSize, 7> FigureSizes = {{{2, 2}, {4, 1}, {3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}}};
inline constexpr std::array<std::uint8_t, 7> FigureColors = {3, 7, 6, 2, 1, 5, 4};
inline constexpr std::array<int, 7> OrientationCount = {1, 2, 2, 2, 4, 4, 4};

constexpr int DropInterval = 30;
constexpr int MinInterval = 55;

// Our helpers for the game's rules, in camelCase inside a namespace; the
// game's own procedures (GlassInit, FCopy, TestPlace, FDraw, FErase) keep
// their names.
namespace rules {
// The game timer's interval for a level: 1650 - 165 * level ms, at least 55.
int levelInterval(int level);
// Counters stop at the largest 32-bit value instead of wrapping round.
std::int32_t saturatedAdd(std::int32_t value, std::int64_t amount);
int rowScore(int level, int nextHidden);
int figureScore(int level, int nextHidden);
// The column a figure enters at: (glass width - figure width) / 2.
int entryColumn(int figure);
}  // namespace rules

// A cell written or cleared by FDraw or FErase, at glass column and row.
using CellCallback = std::function<void(int column, int row)>;

void GlassInit(TGameState& s);
void FCopy(TGameState& s);
bool TestPlace(const TGameState& s, int col, int row);
// Writes FigColor (FDraw) or 0 (FErase) at every figure cell in the glass, and
// reports each one to the callback.
void FDraw(TGameState& s, const CellCallback& drawn = {});
void FErase(TGameState& s, const CellCallback& erased = {});
namespace rules {
// Whether the falling figure (its figure, orientation, column and row) stands
// inside the glass on empty cells, where play could have put it.
bool figureInPlace(const TGameState& s);
// Removes every full row from the top down, scoring each at the current level;
// returns how many were removed.
int removeFullRows(TGameState& s);
}  // namespace rules
