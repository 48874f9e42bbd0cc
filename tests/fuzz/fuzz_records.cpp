// Feeds arbitrary bytes to the readers of the game's own files: the settings
// record, the TOP10 rows and the saved-game record, as a damaged or foreign file
// would hold them. A saved game that is accepted is also resumed and played for
// a while with the game's rules, where values from the file meet arithmetic.

#include "files/SavedGame.h"
#include "files/Settings.h"
#include "files/Top10.h"
#include "game/Glass.h"

namespace {

// The rules of one tick of the game timer, as the game window runs them: a fall
// step, or a landing with rows removed, the next figure, scores and level.
bool tick(TGameState& s, int step)
{
    FErase(s);
    ++s.FigRow;
    if (!TestPlace(s, s.FigCol, s.FigRow)) {
        --s.FigRow;
        FDraw(s);
        RemoveFullRows(s);
        s.CurFig = s.NextFig;
        s.NextFig = std::int8_t(step % 7);
        s.FigRot = 0;
        FCopy(s);
        s.FigRow = 0;
        s.FigCol = EntryColumn(s.CurFig);
        if (!TestPlace(s, s.FigCol, 0))
            return false;
        s.Score = SaturatedAdd(s.Score, FigureScore(s.Level, s.NextHidden));
        if (s.LevelLines > LevelLinesLimit) {
            ++s.Level;
            s.LevelLines = 0;
        }
        (void)LevelInterval(s.Level);
    }
    FDraw(s);
    s.Score = SaturatedAdd(s.Score, 1);  // a drop step
    return true;
}

void resume(const TSavedGame& g)
{
    TGameState s;
    s.Glass = g.Glass;
    s.CurFig = g.CurFig;
    s.NextFig = g.NextFig;
    s.FigRot = g.FigRot;
    s.FigCol = g.FigCol;
    s.FigRow = g.FigRow + 1;
    if (!FigureInPlace(s))
        return;  // refused as damaged
    s.FigRow = g.FigRow;
    s.Score = g.Score;
    s.Lines = g.Lines;
    s.Level = g.Level;
    s.LevelLines = g.LevelLines;
    s.NextHidden = g.ShowNext ? 0 : 1;
    s.FigColor = 7;
    FCopy(s);
    FDraw(s);
    (void)LevelInterval(s.Level);
    for (int step = 0; step < 200 && tick(s, step); ++step) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto& row : top10::decodeRows(bytes))
        (void)top10::hasMarker(row);
    if (bytes.size() >= settings::RecordSize)
        (void)settings::decode(bytes);
    if (bytes.size() >= savedgame::RecordSize)
        if (const TSavedGame g = savedgame::decode(bytes); savedgame::playable(g))
            resume(g);
    return 0;
}
