#pragma once

// Game values shared by the tests of saved games: a record as play leaves it.

#include "core/codec/SavedGame.h"

namespace fixtures {

// A T upright at column 2, rows 5..7 (stored as row 4), at level 3 reached
// from level 1 after 45 rows, in an empty glass.
inline TSavedGame playableGame()
{
    TSavedGame g;
    g.Name = "Base";
    g.Score = 5000;
    g.Lines = 45;
    g.Level = 3;
    g.LevelLines = 3;
    g.CurFig = 4;
    g.NextFig = 1;
    g.FigRot = 1;
    g.FigCol = 2;
    g.FigRow = 4;
    g.Interval = 1155;
    return g;
}

}  // namespace fixtures
