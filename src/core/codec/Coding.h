#pragma once

// Byte-by-byte encoding of the numbers and texts in the game's files: 32-bit
// little-endian integers, 32-bit flags and length-prefixed single-byte strings.
// Record layouts are written as offset tables beside the functions that use these.

#include <QByteArray>
#include <cstdint>

namespace platform {

using Byte = std::uint8_t;

std::int32_t readI32(const Byte* p);
void writeI32(Byte* p, std::int32_t value);

// Any nonzero value reads as true; true is written as -1 (all bits set).
bool readFlag(const Byte* p);
void writeFlag(Byte* p, bool value);

// A length byte followed by `capacity` character bytes. A length byte larger than
// the capacity is clamped to it; bytes behind the length are ignored.
QByteArray readPStr(const Byte* p, int capacity);
// Writes at most `capacity` bytes of `text`; the bytes behind it are zeroed.
void writePStr(Byte* p, int capacity, const QByteArray& text);

}  // namespace platform
