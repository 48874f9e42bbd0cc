/*
 * Converts the ten-row score table between fixed-size file records and TTopEntry values, and edits
 * it by value: each change takes a table and returns a new one. A new result goes through
 * insertionRow, resultRow and insert in that order, all using the same 1-based row. Decoded rows
 * carry their file bytes along in Raw, so that a row nobody changed survives loading and saving
 * byte for byte.
 */
#include "core/codec/Top10.h"

#include "core/codec/AnsiText.h"
#include "core/codec/Coding.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"

#include <cstring>

namespace codec::top10 {

using codec::Byte;

TTopEntry emptyRow()
{
    return {QByteArray("<empty>"), 0, 0, 0, {}};
}

Table freshTable()
{
    Table t;
    t.fill(emptyRow());
    t[0].Level = Marker;
    return t;
}

TTopEntry decodeRow(const char* bytes)
{
    const auto* p = reinterpret_cast<const Byte*>(bytes);
    TTopEntry row;
    row.Name = codec::readPStr(p + NameOffset, NameCapacity);
    row.Score = codec::readI32(p + ScoreOffset);
    row.Lines = codec::readI32(p + LinesOffset);
    row.Level = codec::readI32(p + LevelOffset);
    row.Raw = QByteArray(bytes, EntrySize);
    return row;
}

void encodeRow(const TTopEntry& row, char* bytes)
{
    // Raw counts only while it still decodes to the row's present fields, so a changed field is
    // never lost. A first row read with level 5 and then given the marker no longer matches its
    // Raw and is built afresh below.
    if (row.Raw.size() == EntrySize && decodeRow(row.Raw.constData()) == row) {
        std::memcpy(bytes, row.Raw.constData(), EntrySize);
        return;
    }
    auto* p = reinterpret_cast<Byte*>(bytes);
    // Clears the gaps that the field writes below leave untouched, so nothing left in the caller's
    // buffer reaches the file.
    std::memset(p, 0, EntrySize);
    codec::writePStr(p + NameOffset, NameCapacity, row.Name);
    codec::writeI32(p + ScoreOffset, row.Score);
    codec::writeI32(p + LinesOffset, row.Lines);
    codec::writeI32(p + LevelOffset, row.Level);
}

QByteArray encode(const Table& table)
{
    QByteArray bytes(FileSize, '\0');
    for (int i = 0; i < Rows; ++i)
        encodeRow(table[size_t(i)], bytes.data() + i * EntrySize);
    return bytes;
}

std::vector<TTopEntry> decodeRows(const QByteArray& bytes)
{
    std::vector<TTopEntry> rows;
    // A row cut short at the end is dropped: 100 bytes give two rows, since the third would need
    // 108.
    for (int i = 0; i < Rows && (i + 1) * EntrySize <= bytes.size(); ++i)
        rows.push_back(decodeRow(bytes.constData() + i * EntrySize));
    return rows;
}

bool hasMarker(const TTopEntry& row1)
{
    return row1.Level == Marker;
}

int insertionRow(const Table& table, std::int32_t score)
{
    // An equal score does not count as beaten, so a tie enters below the rows already holding it,
    // and a score of 0 finds no place in a fresh table.
    for (int i = 0; i < Rows; ++i)
        if (table[size_t(i)].Score < score)
            return i + 1;
    return 0;
}

TTopEntry resultRow(const QString& name, std::int32_t score, std::int32_t lines, std::int32_t level, int row)
{
    // Raw stays empty here, which makes encodeRow build the record from the fields.
    TTopEntry entry;
    entry.Name = codec::toAnsi(codec::leftCodePoints(name, NameCapacity));
    entry.Score = score;
    entry.Lines = lines;
    entry.Level = row == 1 ? Marker : level;
    return entry;
}

Table insert(Table table, int row, TTopEntry entry)
{
    // Works from the bottom up so that each row is copied before it is overwritten. The row must
    // be 1..10: the 0 that insertionRow returns for no place has to be sorted out before this
    // call. For row 10 nothing moves and the last row is simply replaced.
    for (int i = Rows - 1; i >= row; --i)
        table[size_t(i)] = table[size_t(i - 1)];
    table[size_t(row - 1)] = std::move(entry);
    table[0].Level = Marker;
    return table;
}

Table clearLower(Table table)
{
    table[0].Level = Marker;
    for (int i = 3; i < Rows; ++i)
        table[size_t(i)] = emptyRow();
    return table;
}

Table associate(const Table& own, const Table& other)
{
    std::array<TTopEntry, 2 * Rows> candidates;
    std::copy(own.begin(), own.end(), candidates.begin());
    std::copy(other.begin(), other.end(), candidates.begin() + Rows);
    std::array<bool, 2 * Rows> marked{};
    Table result;
    int last = 0;
    // Picks the best unmarked candidate for each place. The strict comparison keeps the earliest
    // on a tie, and our own rows come first. With 500 and 300 in ours and 500 and 400 in the
    // other, the result starts with our 500, then 400, then 300.
    for (int n = 0; n < Rows; ++n) {
        int best = -1;
        for (int i = 0; i < 2 * Rows; ++i)
            if (!marked[size_t(i)] && (best < 0 || candidates[size_t(i)].Score > candidates[size_t(best)].Score))
                best = i;
        if (best < 0)
            best = last;  // every candidate marked: the last pick again
        last = best;
        result[size_t(n)] = candidates[size_t(best)];
        const std::int32_t score = candidates[size_t(best)].Score;
        // Marking every row of the same score drops duplicates. Zero is exempt, so once the
        // positive scores run out the first zero row is picked again for each place left.
        if (score != 0)
            for (int i = 0; i < 2 * Rows; ++i)
                if (candidates[size_t(i)].Score == score)
                    marked[size_t(i)] = true;
    }
    result[0].Level = Marker;
    return result;
}

QString resultText(std::int32_t score, std::int32_t lines, std::int32_t level)
{
    return QStringLiteral("\rScore: %1\rLines: %2\rLevel: %3").arg(score).arg(lines).arg(level);
}

Table tableFrom(const QByteArray& bytes, const QString& fileName)
{
    const auto rows = decodeRows(bytes);
    // Checked before the copy, so the array is filled completely or not at all.
    if (rows.size() < size_t(Rows))
        throw sys::IoError(sys::ReadBeyondEndOfFile, fileName);
    Table table;
    std::copy(rows.begin(), rows.end(), table.begin());
    return table;
}

Table readFile(const QString& fileName)
{
    return tableFrom(sys::readFileHead(fileName, FileSize), fileName);
}

void writeFile(const Table& table, const QString& fileName)
{
    sys::writeFileAtomic(fileName, encode(table));
}

}  // namespace codec::top10
