#pragma once

// The TOP10 table "zintra.top": ten 36-byte rows, best first, with the marker
// 1998 in row 1's level field. Insert, clear and merge are plain functions on
// ten rows; the windows only show them.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct TTopEntry {
    QByteArray Name;  // Windows ANSI bytes, at most 20
    std::int32_t Score = 0;
    std::int32_t Lines = 0;
    std::int32_t Level = 0;  // row 1: the marker 1998
    // The row's 36 bytes as read from a file (empty for a new row): a row that
    // is kept is written back exactly so, the bytes behind the name and the
    // padding included.
    QByteArray Raw;
    // Rows are equal by what they hold, wherever they were read from.
    friend bool operator==(const TTopEntry& a, const TTopEntry& b)
    {
        return a.Name == b.Name && a.Score == b.Score && a.Lines == b.Lines && a.Level == b.Level;
    }
};

namespace codec::top10 {

inline const QString FileName = QStringLiteral("zintra.top");

constexpr int EntrySize = 36;
constexpr int NameCapacity = 20;
constexpr int NameOffset = 0;
constexpr int ScoreOffset = 24;
constexpr int LinesOffset = 28;
constexpr int LevelOffset = 32;
constexpr int Rows = 10;
constexpr int FileSize = EntrySize * Rows;
constexpr std::int32_t Marker = 1998;
static_assert(LevelOffset + 4 == EntrySize);

using Table = std::array<TTopEntry, Rows>;

TTopEntry emptyRow();
Table freshTable();  // ten "<empty>" rows, 1998 in row 1

TTopEntry decodeRow(const char* bytes);
void encodeRow(const TTopEntry& row, char* bytes);
QByteArray encode(const Table& table);
// The rows the bytes hold in full (at most ten).
std::vector<TTopEntry> decodeRows(const QByteArray& bytes);
bool hasMarker(const TTopEntry& row1);

// The 1-based row a result enters at: above the first row whose score is
// strictly lower. 0 when it beats no row.
int insertionRow(const Table& table, std::int32_t score);
// Moves rows `row`..9 down one place (row 10 drops out) and puts the entry at
// `row`; row 1 always keeps the marker.
Table insert(Table table, int row, TTopEntry entry);
// The row a result takes at `row` (1..10): the player's name as the file keeps
// it (cut to the field, in the code page), the counters, and in row 1 the
// marker in place of the level.
TTopEntry resultRow(const QString& name, std::int32_t score, std::int32_t lines, std::int32_t level, int row);
// Rows 1..3 stay, rows 4..10 become empty, row 1 gets the marker.
Table clearLower(Table table);
// Merges another table into ours: each positive score once, best first, taken
// from the earliest row that holds it; the rest filled as the rules say.
Table associate(const Table& own, const Table& other);

QString resultText(std::int32_t score, std::int32_t lines, std::int32_t level);

// The ten rows held by a file's bytes; throws sys::IoError naming the file when it
// holds fewer.
Table tableFrom(const QByteArray& bytes, const QString& fileName);
// Reads the ten rows of a file; throws sys::IoError when it cannot be opened or is
// shorter than ten rows.
Table readFile(const QString& fileName);
// Replaces the file atomically; throws sys::IoError on failure, leaving the old one.
void writeFile(const Table& table, const QString& fileName = FileName);

}  // namespace codec::top10
