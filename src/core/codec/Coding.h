#pragma once

// Byte-by-byte encoding of the numbers and texts in the files the program and
// its content generator read and write: 16- and 32-bit integers little-endian
// (the game's records, the data archive, RIFF: WAVE and SoundFont, bitmaps and
// icons) and big-endian (MIDI), 32-bit flags and length-prefixed single-byte
// strings. Record layouts are written as offset tables beside the functions
// that use these. Never a struct copied to or from bytes.

#include <QByteArray>
#include <QtEndian>
#include <cstdint>

namespace codec {

using Byte = std::uint8_t;

// Unsigned numbers at any address, from raw bytes of either kind.
inline std::uint16_t readLE16(const void* p)
{
    return qFromLittleEndian<std::uint16_t>(p);
}
inline std::uint32_t readLE32(const void* p)
{
    return qFromLittleEndian<std::uint32_t>(p);
}
inline std::uint16_t readBE16(const void* p)
{
    return qFromBigEndian<std::uint16_t>(p);
}
inline std::uint32_t readBE32(const void* p)
{
    return qFromBigEndian<std::uint32_t>(p);
}
inline void writeLE16(void* p, std::uint16_t value)
{
    qToLittleEndian(value, p);
}
inline void writeLE32(void* p, std::uint32_t value)
{
    qToLittleEndian(value, p);
}

// The same numbers appended to a growing file.
inline void appendLE16(QByteArray& bytes, std::uint16_t value)
{
    bytes.resize(bytes.size() + 2);
    writeLE16(bytes.data() + bytes.size() - 2, value);
}
inline void appendLE32(QByteArray& bytes, std::uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    writeLE32(bytes.data() + bytes.size() - 4, value);
}
inline void appendBE16(QByteArray& bytes, std::uint16_t value)
{
    bytes.resize(bytes.size() + 2);
    qToBigEndian(value, bytes.data() + bytes.size() - 2);
}
inline void appendBE32(QByteArray& bytes, std::uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    qToBigEndian(value, bytes.data() + bytes.size() - 4);
}

// The game's signed 32-bit numbers.
inline std::int32_t readI32(const Byte* p)
{
    return std::int32_t(readLE32(p));
}
inline void writeI32(Byte* p, std::int32_t value)
{
    writeLE32(p, std::uint32_t(value));
}

// Any nonzero value reads as true; true is written as -1 (all bits set).
bool readFlag(const Byte* p);
void writeFlag(Byte* p, bool value);

// A length byte followed by `capacity` character bytes. A length byte larger than
// the capacity is clamped to it; bytes behind the length are ignored.
QByteArray readPStr(const Byte* p, int capacity);
// Writes at most `capacity` bytes of `text`; the bytes behind it are zeroed.
void writePStr(Byte* p, int capacity, const QByteArray& text);

}  // namespace codec
