/*
 * Converts flags and length-prefixed strings to and from fixed-width fields, holding string
 * lengths to the field's capacity.
 */
#include "core/codec/Coding.h"

#include <algorithm>
#include <cstring>

namespace codec {

bool readFlag(const Byte* p)
{
    return readI32(p) != 0;
}

void writeFlag(Byte* p, bool value)
{
    writeI32(p, value ? -1 : 0);
}

QByteArray readPStr(const Byte* p, int capacity)
{
    const int length = std::min<int>(p[0], capacity);
    return QByteArray(reinterpret_cast<const char*>(p + 1), length);
}

void writePStr(Byte* p, int capacity, const QByteArray& text)
{
    const int length = std::min<int>(int(text.size()), capacity);
    // The capacity must not exceed 255, or this byte could not hold the length.
    p[0] = Byte(length);
    std::memcpy(p + 1, text.constData(), size_t(length));
    std::memset(p + 1 + length, 0, size_t(capacity - length));
}

}  // namespace codec
