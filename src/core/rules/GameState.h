#pragma once

// The game's state (the glass, the falling and the next figure, the counters and
// the flags) and the New game options: plain values. The rules of core/rules/Glass and
// core/rules/Cycle work on a TGameState; the program holds one (app/Session) and hands
// it to the windows that need it.

#include <array>
#include <cstddef>
#include <cstdint>

struct TFigCell {
    std::int8_t dx = 0;
    std::int8_t dy = 0;
    friend bool operator==(const TFigCell&, const TFigCell&) = default;
};

constexpr int GlassColumns = 8;
constexpr int GlassRows = 16;
constexpr int GlassSize = GlassColumns * GlassRows;

constexpr int FigureCount = 7;
// The colour of every figure when the option "Colored figures" is off.
constexpr int PlainColour = 7;

// The level rises when more than this many rows were removed at the current level.
constexpr int LevelLinesLimit = 20;
// The New game dialog offers levels 1 to 10.
constexpr int HighestStartLevel = 10;
// The game timer's interval at level 0, the slowest the game ever runs.
constexpr int SlowestInterval = 1650;

// The New game dialog's choices for the games to come.
struct GameOptions {
    int StartLevel = 1;  // 1..10
    bool ShowNextFigure = true;
    bool ColorFigures = true;
    bool RandomColor = false;
    bool DropWhileKeyPressed = false;
    bool SuperLevel = false;
    bool ClassicRules = false;
};

struct TGameState {
    // The well, column by column: column c, row r at c * 16 + r; 0 empty, 1..7 a colour.
    std::array<std::uint8_t, GlassSize> Glass{};
    std::int8_t CurFig = 0;
    std::int8_t NextFig = 0;
    std::int8_t FigRot = 0;
    std::int32_t FigCol = 0;
    std::int32_t FigRow = 0;  // -1 before the first tick of a new game
    std::int32_t FigColor = 0;
    std::array<TFigCell, 4> FigCells{};
    std::int32_t Score = 0;
    std::int32_t Lines = 0;
    std::int32_t Level = 0;  // 0 while no game runs
    std::int32_t LevelLines = 0;
    std::int32_t NextHidden = 0;  // 1 when the preview is off: a factor of the score bonus
    std::int32_t ResumeInterval = 0;
    bool GameOn = false;
    bool Paused = false;
    bool GameLoaded = false;
    bool DropHeld = false;

    std::uint8_t& cell(int column, int row) { return Glass[std::size_t(column * GlassRows + row)]; }
    std::uint8_t cell(int column, int row) const { return Glass[std::size_t(column * GlassRows + row)]; }
};
