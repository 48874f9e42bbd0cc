/*
 * Judges an icon file by its headers alone, without decoding a pixel. The file size is checked
 * first, then the directory, then each entry's range, and only then the sides stored there, so
 * every read relies on the checks before it.
 */
#include "core/codec/IconFile.h"

#include "core/codec/Coding.h"

#include <cstdlib>
#include <cstring>

namespace codec::iconfile {

namespace {

// The icon directory: a 6-byte header, then 16 bytes an entry.
constexpr qsizetype HeaderSize = 6, EntrySize = 16;
constexpr qsizetype TypeOffset = 2, CountOffset = 4;
constexpr qsizetype EntryBytesOffset = 8, EntryDataOffset = 12;
// A PNG picture: the signature, then the IHDR chunk with width and height.
constexpr qsizetype PngWidthOffset = 16, PngHeightOffset = 20;
// A bitmap picture: BITMAPINFOHEADER, its height covering picture and mask.
constexpr qsizetype BmpWidthOffset = 4, BmpHeightOffset = 8, BmpHeaderSize = 40;

// Takes 64 bits so that an unsigned PNG side above 2^31 stays positive and is refused as too
// large.
bool sideWithin(std::int64_t side)
{
    return side > 0 && side <= MaxSide;
}

}  // namespace

bool acceptable(QByteArrayView bytes)
{
    if (bytes.size() < HeaderSize || bytes.size() > MaxFileSize)
        return false;
    const char* p = bytes.data();
    const int count = codec::readLE16(p + CountOffset);
    if (codec::readLE16(p) != 0 || codec::readLE16(p + TypeOffset) != 1 || count == 0 ||
        HeaderSize + count * EntrySize > bytes.size())
        return false;
    for (int i = 0; i < count; ++i) {
        const char* entry = p + HeaderSize + i * EntrySize;
        const std::uint32_t size = codec::readLE32(entry + EntryBytesOffset);
        const std::uint32_t offset = codec::readLE32(entry + EntryDataOffset);
        // Subtracting from the file size avoids offset + size, which could wrap in 32 bits.
        if (offset > std::uint64_t(bytes.size()) || size > std::uint64_t(bytes.size()) - offset)
            return false;
        const char* data = p + offset;
        // 24 bytes reach just to the end of the PNG height, at bytes 20 to 23.
        if (size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
            if (!sideWithin(codec::readBE32(data + PngWidthOffset)) ||
                !sideWithin(codec::readBE32(data + PngHeightOffset)))
                return false;
        } else if (size >= BmpHeaderSize) {
            const auto width = std::int32_t(codec::readLE32(data + BmpWidthOffset));
            const auto height = std::int32_t(codec::readLE32(data + BmpHeightOffset));
            // A 32-pixel picture with its mask declares 64. The height may be negative, and it is
            // widened before abs because the lowest 32-bit number has no positive counterpart.
            if (!sideWithin(width) || !sideWithin(std::abs(std::int64_t(height)) / 2))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace codec::iconfile
