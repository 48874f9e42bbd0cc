#pragma once

// A saved-game slot file "zintra<n>.sav": one 208-byte record.

#include "core/rules/GameState.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// The value every saved game carries after its glass; a load does not check it.
constexpr std::int32_t SavedGameMarker = 1998;

struct TSavedGame {
    QByteArray Name;  // Windows ANSI bytes, at most 18
    std::int32_t Score = 0;
    std::int32_t Lines = 0;
    std::int32_t Level = 0;
    std::array<std::uint8_t, GlassSize> Glass{};
    std::int32_t Marker = SavedGameMarker;
    // The six options as stored: 0 unticked, anything else ticked.
    std::int32_t ShowNext = 0, Colors = 0, RandomColor = 0, SuperLevel = 0, ClassicRules = 0, DropKey = 0;
    std::int8_t NextFig = 0;
    std::int8_t CurFig = 0;
    std::int8_t FigRot = 0;
    std::int32_t FigCol = 0;
    std::int32_t FigRow = 0;  // one less than the figure's row when saved
    std::int32_t Interval = 0;
    std::int32_t LevelLines = 0;
};

namespace savedgame {

constexpr int RecordSize = 208;
constexpr int NameCapacity = 18;
constexpr int NameOffset = 0, ScoreOffset = 20, LinesOffset = 24, LevelOffset = 28, GlassOffset = 32,
              MarkerOffset = 160, FlagsOffset = 164, NextFigOffset = 188, CurFigOffset = 189, FigRotOffset = 190,
              FigColOffset = 192, FigRowOffset = 196, IntervalOffset = 200, LevelLinesOffset = 204;
static_assert(LevelLinesOffset + 4 == RecordSize);
static_assert(GlassOffset + GlassSize == MarkerOffset);

QString slotFileName(int slot);
QByteArray encode(const TSavedGame& game);
TSavedGame decode(const QByteArray& bytes);  // at least RecordSize bytes
// Whether the record's values are ones play can produce: figures 0..6, glass
// cells 0..7, counters, level and the figure's row and column in their ranges
// and a timer interval the game uses. Anything else comes from a damaged file.
bool playable(const TSavedGame& game);

}  // namespace savedgame
