#pragma once

// A saved-game slot file "zintra<n>.sav": one 208-byte record.

#include "core/rules/GameState.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The value every saved game carries after its glass; a load does not check it.
constexpr std::int32_t SavedGameMarker = 1998;

struct TSavedGame {
    QByteArray Name;  // Windows ANSI bytes, at most 18
    std::int32_t Score = 0;
    std::int32_t Lines = 0;
    std::int32_t Level = 0;
    std::array<std::uint8_t, GlassSize> Glass{};
    std::int32_t Marker = SavedGameMarker;
    // The six options, stored as flags (any nonzero value reads as ticked).
    bool ShowNext = false, Colors = false, RandomColor = false, SuperLevel = false, ClassicRules = false,
         DropKey = false;
    std::int8_t NextFig = 0;
    std::int8_t CurFig = 0;
    std::int8_t FigRot = 0;
    std::int32_t FigCol = 0;
    std::int32_t FigRow = 0;  // one less than the figure's row when saved
    std::int32_t Interval = 0;
    std::int32_t LevelLines = 0;

    bool operator==(const TSavedGame&) const = default;
};

namespace codec::savedgame {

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
// Whether the falling figure stands one row below the stored row, inside the
// glass and on empty cells, as play left it.
bool figureFits(const TSavedGame& game);
// Reads a slot: nothing for an empty slot (no file). A file shorter than one
// record, or one whose record is not playable or whose figure does not fit,
// throws sys::IoError and stays on disk.
std::optional<TSavedGame> readSlot(int slot);
// Replaces the slot's file with the record, atomically; throws sys::IoError on
// failure, leaving the old file.
void writeSlot(int slot, const TSavedGame& game);
// The name a slot's record holds, for the chooser; nothing for an empty slot or
// a file shorter than one record. A file that cannot be read throws sys::IoError.
std::optional<QByteArray> slotName(int slot);

// The record of a running game under `name`: its counters, its figures, the
// options it is played with and the game timer's interval. The glass is stored
// without the falling figure, and the figure's row one above where it stands.
TSavedGame fromGame(const QByteArray& name, const TGameState& state, const GameOptions& options, int interval);
// Takes a playable, fitting record into the game: counters, figures, glass and
// the interval to resume with go into `state` (marked as loaded, no drop held;
// the resume runs one fall step), the six options into `options` (the start level stays).
void resume(const TSavedGame& game, TGameState& state, GameOptions& options);

}  // namespace codec::savedgame
