// Feeds arbitrary bytes to the readers of the game's own files: the settings
// record, the TOP10 rows and the saved-game record, as a damaged or foreign file
// would hold them. A saved game that is accepted is also resumed and played for
// a while with the game's cycle, where values from the file meet arithmetic.

#include "core/codec/SavedGame.h"
#include "core/codec/Settings.h"
#include "core/codec/Top10.h"
#include "core/rules/Cycle.h"

namespace {

void resume(const TSavedGame& g)
{
    if (!codec::savedgame::figureFits(g))
        return;  // refused as damaged
    TGameState s;
    GameOptions options;
    codec::savedgame::resume(g, s, options);
    s.NextHidden = options.ShowNextFigure ? 0 : 1;
    s.FigColor = PlainColour;
    s.DropHeld = true;  // every fall step scores too
    FCopy(s);
    rules::cycle::placeResumedFigure(s);
    FDraw(s);
    RandomEngine random(1);
    (void)rules::cycle::interval(s);
    for (int step = 0; step < 200; ++step) {
        if (rules::cycle::tick(s, options, random, {}, {}).kind == rules::cycle::TickOutcome::Kind::GameOver)
            break;
        s.DropHeld = true;
        (void)rules::cycle::interval(s);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto& row : codec::top10::decodeRows(bytes))
        (void)codec::top10::hasMarker(row);
    if (bytes.size() >= codec::settings::RecordSize)
        (void)codec::settings::decode(bytes);
    if (bytes.size() >= codec::savedgame::RecordSize)
        if (const TSavedGame g = codec::savedgame::decode(bytes); codec::savedgame::playable(g))
            resume(g);
    return 0;
}
