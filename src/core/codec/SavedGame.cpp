/*
 * Turns a running game into a fixed-size record and back. Saving goes through fromGame(),
 * writeSlot() and encode(); loading goes through readSlot(), which decodes and checks the record,
 * and then resume(). encode() and decode() share one set of offsets and must stay in step field by
 * field. The glass is stored without the falling figure, so a load can test that the figure's
 * cells are empty.
 */
#include "core/codec/SavedGame.h"

#include "core/codec/Coding.h"
#include "core/rules/Glass.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"

#include <algorithm>
#include <cstring>

namespace codec::savedgame {

using codec::Byte;

QString slotFileName(int slot)
{
    return QStringLiteral("zintra%1.sav").arg(slot);
}

QByteArray encode(const TSavedGame& g)
{
    // The zero fill gives bytes that no field covers, such as the one at 191 between FigRot and
    // FigCol, a fixed value.
    QByteArray bytes(RecordSize, '\0');
    auto* p = reinterpret_cast<Byte*>(bytes.data());
    codec::writePStr(p + NameOffset, NameCapacity, g.Name);
    codec::writeI32(p + ScoreOffset, g.Score);
    codec::writeI32(p + LinesOffset, g.Lines);
    codec::writeI32(p + LevelOffset, g.Level);
    std::memcpy(p + GlassOffset, g.Glass.data(), GlassSize);
    codec::writeI32(p + MarkerOffset, g.Marker);
    // The order is the file's and must match the list in decode(). Each flag has four bytes:
    // DropKey, the sixth, lands at 164 + 4 * 5 = 184.
    const bool flags[] = {g.ShowNext, g.Colors, g.RandomColor, g.SuperLevel, g.ClassicRules, g.DropKey};
    for (int i = 0; i < 6; ++i)
        codec::writeFlag(p + FlagsOffset + 4 * i, flags[i]);
    p[NextFigOffset] = Byte(g.NextFig);
    p[CurFigOffset] = Byte(g.CurFig);
    p[FigRotOffset] = Byte(g.FigRot);
    codec::writeI32(p + FigColOffset, g.FigCol);
    codec::writeI32(p + FigRowOffset, g.FigRow);
    codec::writeI32(p + IntervalOffset, g.Interval);
    codec::writeI32(p + LevelLinesOffset, g.LevelLines);
    return bytes;
}

TSavedGame decode(const QByteArray& bytes)
{
    // Qt drops this test in release builds, so callers check the size first, as readSlot() and
    // slotName() do.
    Q_ASSERT(bytes.size() >= RecordSize);
    const auto* p = reinterpret_cast<const Byte*>(bytes.constData());
    TSavedGame g;
    g.Name = codec::readPStr(p + NameOffset, NameCapacity);
    g.Score = codec::readI32(p + ScoreOffset);
    g.Lines = codec::readI32(p + LinesOffset);
    g.Level = codec::readI32(p + LevelOffset);
    std::memcpy(g.Glass.data(), p + GlassOffset, GlassSize);
    g.Marker = codec::readI32(p + MarkerOffset);
    bool* flags[] = {&g.ShowNext, &g.Colors, &g.RandomColor, &g.SuperLevel, &g.ClassicRules, &g.DropKey};
    for (int i = 0; i < 6; ++i)
        *flags[i] = codec::readFlag(p + FlagsOffset + 4 * i);
    // Read as signed, so a byte of FF becomes -1, which playable() rejects for the two figures.
    g.NextFig = std::int8_t(p[NextFigOffset]);
    g.CurFig = std::int8_t(p[CurFigOffset]);
    g.FigRot = std::int8_t(p[FigRotOffset]);
    g.FigCol = codec::readI32(p + FigColOffset);
    g.FigRow = codec::readI32(p + FigRowOffset);
    g.Interval = codec::readI32(p + IntervalOffset);
    g.LevelLines = codec::readI32(p + LevelLinesOffset);
    return g;
}

bool playable(const TSavedGame& g)
{
    const bool figures = g.CurFig >= 0 && g.CurFig <= 6 && g.NextFig >= 0 && g.NextFig <= 6;
    const bool cells = std::all_of(g.Glass.begin(), g.Glass.end(), [](std::uint8_t c) { return c <= 7; });
    // The counters as play leaves them: a game starts at level 10 at the most,
    // and each level above it took more than 20 removed rows, after which the
    // rows of the new level are counted from 0 again.
    const bool counters = g.Score >= 0 && g.Lines >= 0 && g.LevelLines >= 0 && g.LevelLines <= LevelLinesLimit &&
        g.LevelLines <= g.Lines && g.Level >= 1 &&
        g.Level <= HighestStartLevel + (g.Lines - g.LevelLines) / (LevelLinesLimit + 1);
    // The stored row is one above the figure's; the figure itself stands in the glass.
    const bool position =
        g.FigRow >= -1 && g.FigRow < GlassRows && g.FigCol >= -GlassColumns && g.FigCol < GlassColumns;
    return figures && cells && counters && position && g.Interval > 0 && g.Interval <= SlowestInterval;
}

bool figureFits(const TSavedGame& g)
{
    TGameState probe;
    probe.Glass = g.Glass;
    probe.CurFig = g.CurFig;
    probe.FigRot = g.FigRot;
    probe.FigCol = g.FigCol;
    // Undoes the step fromGame() took off: a figure in row 5 is stored as 4 and tested at 5.
    probe.FigRow = g.FigRow + 1;
    return rules::figureInPlace(probe);
}

std::optional<TSavedGame> readSlot(int slot)
{
    const QString file = slotFileName(slot);
    // Only one record's length is asked for, so bytes after it play no part.
    const auto bytes = sys::readFileHeadIfAny(file, RecordSize);
    if (!bytes)
        return std::nullopt;
    if (bytes->size() < RecordSize)
        throw sys::IoError(sys::ReadBeyondEndOfFile, file);
    const TSavedGame g = decode(*bytes);
    // playable() comes first, so figureFits() sees only figure numbers, rows and columns already
    // found in range.
    if (!playable(g) || !figureFits(g))
        throw sys::IoError(QStringLiteral("The saved game is damaged"), file);
    return g;
}

void writeSlot(int slot, const TSavedGame& game)
{
    sys::writeFileAtomic(slotFileName(slot), encode(game));
}

std::optional<QByteArray> slotName(int slot)
{
    const auto bytes = sys::readFileHeadIfAny(slotFileName(slot), RecordSize);
    // The contents are not judged here, so a name can show for a record that readSlot() refuses.
    if (!bytes || bytes->size() < RecordSize)
        return std::nullopt;
    return decode(*bytes).Name;
}

TSavedGame fromGame(const QByteArray& name, const TGameState& s, const GameOptions& o, int interval)
{
    TSavedGame g;
    g.Name = name;
    g.Score = s.Score;
    g.Lines = s.Lines;
    g.Level = s.Level;
    g.Marker = SavedGameMarker;
    g.ShowNext = o.ShowNextFigure;
    g.Colors = o.ColorFigures;
    g.RandomColor = o.RandomColor;
    g.SuperLevel = o.SuperLevel;
    g.ClassicRules = o.ClassicRules;
    g.DropKey = o.DropWhileKeyPressed;
    g.NextFig = s.NextFig;
    g.CurFig = s.CurFig;
    g.FigRot = s.FigRot;
    g.FigCol = s.FigCol;
    g.FigRow = s.FigRow - 1;
    g.Interval = interval;
    g.LevelLines = s.LevelLines;
    // FErase() changes the state it is given, so it gets a copy and the running game keeps its
    // figure. Left in the glass, the figure's own cells would make figureFits() fail on load.
    TGameState withoutFigure = s;
    FErase(withoutFigure);
    g.Glass = withoutFigure.Glass;
    return g;
}

void resume(const TSavedGame& g, TGameState& s, GameOptions& o)
{
    s.Score = g.Score;
    s.Lines = g.Lines;
    s.Level = g.Level;
    o.ShowNextFigure = g.ShowNext;
    o.ColorFigures = g.Colors;
    o.RandomColor = g.RandomColor;
    o.SuperLevel = g.SuperLevel;
    o.ClassicRules = g.ClassicRules;
    o.DropWhileKeyPressed = g.DropKey;
    s.NextFig = g.NextFig;
    s.CurFig = g.CurFig;
    s.FigRot = g.FigRot;
    s.FigCol = g.FigCol;
    // Kept one row high, unlike in figureFits(): the fall step run on resuming takes a figure
    // stored at 4 back to 5.
    s.FigRow = g.FigRow;
    s.LevelLines = g.LevelLines;
    s.ResumeInterval = g.Interval;
    s.Glass = g.Glass;
    s.DropHeld = false;  // a drop held before the load does not carry into the loaded game
    s.GameLoaded = true;
}

}  // namespace codec::savedgame
