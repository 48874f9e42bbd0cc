#pragma once

// The game's cycle as plain rules on a TGameState: a new game, the tick of the
// game timer (a fall step, or a landing with its rows, the next figure, the
// scores and the level), moving, turning and dropping the figure. No window,
// timer, dialog or player here: each rule says what happened, and the game
// window draws and lets the sound know. Cells written or cleared on the way are
// reported through callbacks, so that the window can draw them as they change.

#include "core/rules/GameState.h"
#include "core/rules/Glass.h"

#include <optional>
#include <random>
#include <utility>

using RandomEngine = std::mt19937;

namespace rules::cycle {

// What one tick of the game timer did.
struct TickOutcome {
    enum class Kind { Fell, Landed, GameOver };
    Kind kind = Kind::Fell;
    int rowsRemoved = 0;  // by the landing
    bool levelRose = false;  // after the landing
    bool landed() const { return kind != Kind::Fell; }
};

// The figures of a game come from one random engine: a figure 0..6, and a
// colour as the options ask (7 when colours are off).
int randomFigure(RandomEngine& random);
int figureColour(int figure, const GameOptions& options, RandomEngine& random);

// A new game: the glass cleared, the counters reset, no drop held, the level
// from the options, the first and the next figure chosen (or the given ones), the figure
// one row above the glass at its entry column.
void newGame(TGameState& s, const GameOptions& options, RandomEngine& random,
             std::optional<std::pair<int, int>> figures = std::nullopt);

// The figure enters play, for a new game and for a resumed saved game: the
// preview factor of the score, the game on, the figure's colour and cells.
void enterPlay(TGameState& s, const GameOptions& options, RandomEngine& random);

// A resumed saved game stores the row above its figure. The figure goes straight
// to its place one row below, instead of being written into the stored row
// (over landed cells there, under an overhang) and taken out by the first tick.
void placeResumedFigure(TGameState& s);

// One tick of the game timer.
TickOutcome tick(TGameState& s, const GameOptions& options, RandomEngine& random, const CellCallback& erased,
                 const CellCallback& drawn);

// Moves the figure one column (d = -1 or +1) or turns it a quarter, where it
// fits; returns whether it did.
bool moveFigure(TGameState& s, int d, const CellCallback& erased, const CellCallback& drawn);
bool turnFigure(TGameState& s, const CellCallback& erased, const CellCallback& drawn);

// The game timer's interval for the state: the fast fall while a drop is held,
// else the level's.
int interval(const TGameState& s);

}  // namespace rules::cycle
