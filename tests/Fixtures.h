#pragma once

// Byte fixtures written by hand from the documented file layouts, shared by the
// tests of the game's files. Never built with the program's own writers.

#include <QByteArray>
#include <QtGlobal>

namespace fixtures {

inline void putLE(QByteArray& bytes, int at, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((quint32(value) >> (8 * i)) & 0xff);
}

// A length byte and the characters behind it.
inline void putText(QByteArray& bytes, int at, const QByteArray& text)
{
    bytes[at] = char(text.size());
    for (int i = 0; i < text.size(); ++i)
        bytes[at + 1 + i] = text[i];
}

// One 36-byte TOP10 row: name length, 20 name bytes, 3 padding bytes, score,
// lines, level.
inline QByteArray topRow(const QByteArray& name, qint32 score, qint32 lines, qint32 level)
{
    QByteArray b(36, '\0');
    putText(b, 0, name);
    putLE(b, 24, score);
    putLE(b, 28, lines);
    putLE(b, 32, level);
    return b;
}

inline QByteArray emptyTopRows(int count)
{
    return topRow("<empty>", 0, 0, 0).repeated(count);
}

}  // namespace fixtures
