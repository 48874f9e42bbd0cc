#include "core/codec/SavedGame.h"

#include "core/codec/Coding.h"

#include <algorithm>
#include <cstring>

namespace savedgame {

using platform::Byte;

QString slotFileName(int slot)
{
    return QStringLiteral("zintra%1.sav").arg(slot);
}

QByteArray encode(const TSavedGame& g)
{
    QByteArray bytes(RecordSize, '\0');
    auto* p = reinterpret_cast<Byte*>(bytes.data());
    platform::writePStr(p + NameOffset, NameCapacity, g.Name);
    platform::writeI32(p + ScoreOffset, g.Score);
    platform::writeI32(p + LinesOffset, g.Lines);
    platform::writeI32(p + LevelOffset, g.Level);
    std::memcpy(p + GlassOffset, g.Glass.data(), GlassSize);
    platform::writeI32(p + MarkerOffset, g.Marker);
    const std::int32_t flags[] = {g.ShowNext, g.Colors, g.RandomColor, g.SuperLevel, g.ClassicRules, g.DropKey};
    for (int i = 0; i < 6; ++i)
        platform::writeI32(p + FlagsOffset + 4 * i, flags[i]);
    p[NextFigOffset] = Byte(g.NextFig);
    p[CurFigOffset] = Byte(g.CurFig);
    p[FigRotOffset] = Byte(g.FigRot);
    platform::writeI32(p + FigColOffset, g.FigCol);
    platform::writeI32(p + FigRowOffset, g.FigRow);
    platform::writeI32(p + IntervalOffset, g.Interval);
    platform::writeI32(p + LevelLinesOffset, g.LevelLines);
    return bytes;
}

TSavedGame decode(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const Byte*>(bytes.constData());
    TSavedGame g;
    g.Name = platform::readPStr(p + NameOffset, NameCapacity);
    g.Score = platform::readI32(p + ScoreOffset);
    g.Lines = platform::readI32(p + LinesOffset);
    g.Level = platform::readI32(p + LevelOffset);
    std::memcpy(g.Glass.data(), p + GlassOffset, GlassSize);
    g.Marker = platform::readI32(p + MarkerOffset);
    std::int32_t* flags[] = {&g.ShowNext, &g.Colors, &g.RandomColor, &g.SuperLevel, &g.ClassicRules, &g.DropKey};
    for (int i = 0; i < 6; ++i)
        *flags[i] = platform::readI32(p + FlagsOffset + 4 * i);
    g.NextFig = std::int8_t(p[NextFigOffset]);
    g.CurFig = std::int8_t(p[CurFigOffset]);
    g.FigRot = std::int8_t(p[FigRotOffset]);
    g.FigCol = platform::readI32(p + FigColOffset);
    g.FigRow = platform::readI32(p + FigRowOffset);
    g.Interval = platform::readI32(p + IntervalOffset);
    g.LevelLines = platform::readI32(p + LevelLinesOffset);
    return g;
}

bool playable(const TSavedGame& g)
{
    const bool figures = g.CurFig >= 0 && g.CurFig <= 6 && g.NextFig >= 0 && g.NextFig <= 6;
    const bool cells = std::all_of(g.Glass.begin(), g.Glass.end(), [](std::uint8_t c) { return c <= 7; });
    // The counters as play leaves them: a game starts at level 10 at the most,
    // and each level above it took more than 20 removed rows, after which the
    // rows of the new level are counted from 0 again.
    const bool counters = g.Score >= 0 && g.Lines >= 0 && g.LevelLines >= 0 && g.LevelLines <= LevelLinesLimit
        && g.LevelLines <= g.Lines && g.Level >= 1
        && g.Level <= HighestStartLevel + (g.Lines - g.LevelLines) / (LevelLinesLimit + 1);
    // The stored row is one above the figure's; the figure itself stands in the glass.
    const bool position = g.FigRow >= -1 && g.FigRow < GlassRows && g.FigCol >= -GlassColumns
        && g.FigCol < GlassColumns;
    return figures && cells && counters && position && g.Interval > 0 && g.Interval <= SlowestInterval;
}

}  // namespace savedgame
