#pragma once

// The glass and the seven figures: the shape tables, the orientation copy, the
// placement test, writing the falling figure into the glass and taking it out,
// the row scan, and the numbers of the game's rules. No window here.

#include "game/GameState.h"

#include <array>
#include <functional>

// Figures 0..6: square, bar, S, Z, T, L, J; four orientations at most.
using TFigureCells = std::array<TFigCell, 4>;
extern const std::array<std::array<TFigureCells, 4>, 7> FigureTable;
struct TFigureSize {
    std::uint8_t width, height;
};
extern const std::array<TFigureSize, 7> FigureSizes;
extern const std::array<std::uint8_t, 7> FigureColors;
extern const std::array<int, 7> OrientationCount;

constexpr int DropInterval = 30;
constexpr int MinInterval = 55;

// The game timer's interval for a level: 1650 - 165 * level ms, at least 55.
int LevelInterval(int level);
int RowScore(int level, int nextHidden);
int FigureScore(int level, int nextHidden);
// The column a figure enters at: (8 - width) / 2.
int EntryColumn(int figure);

// A cell written or cleared by FDraw or FErase, at glass column and row.
using CellCallback = std::function<void(int column, int row)>;

void GlassInit(TGameState& s);
void FCopy(TGameState& s);
bool TestPlace(const TGameState& s, int col, int row);
// Writes FigColor (FDraw) or 0 (FErase) at every figure cell in the glass, and
// reports each one to the callback.
void FDraw(TGameState& s, const CellCallback& drawn = {});
void FErase(TGameState& s, const CellCallback& erased = {});
// Removes every full row from the top down, scoring each at the current level;
// returns how many were removed.
int RemoveFullRows(TGameState& s);
