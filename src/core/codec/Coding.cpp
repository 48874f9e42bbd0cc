#include "core/codec/Coding.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::int32_t readI32(const Byte* p)
{
    const std::uint32_t u = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(u);
}

void writeI32(Byte* p, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    p[0] = Byte(u);
    p[1] = Byte(u >> 8);
    p[2] = Byte(u >> 16);
    p[3] = Byte(u >> 24);
}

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
    p[0] = Byte(length);
    std::memcpy(p + 1, text.constData(), size_t(length));
    std::memset(p + 1 + length, 0, size_t(capacity - length));
}

}  // namespace platform
