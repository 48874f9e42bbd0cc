// The file formats the content is written in, each on the one byte writer of
// the core (core/codec/Coding.h): Windows bitmaps and icons, WAVE sound and
// standard MIDI files.

#include "Content.h"

#include "core/codec/Coding.h"

#include <QBuffer>

namespace generator {

// Converting to RGB888 first drops any alpha channel, which leads Qt to write 24 bits a pixel.
QByteArray bmpBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

// The image bodies are built first because the directory in front of them needs their sizes and
// offsets. A 16 x 16 image takes 40 header bytes, 1024 colour bytes and 64 mask bytes: 1128.
QByteArray icoBytes(const std::vector<QImage>& images)
{
    auto le16 = [](QByteArray& b, int v) { codec::appendLE16(b, std::uint16_t(v)); };
    auto le32 = [](QByteArray& b, quint32 v) { codec::appendLE32(b, v); };
    std::vector<QByteArray> bodies;
    for (const QImage& source : images) {
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width(), h = img.height();
        // Mask rows hold one bit a pixel, padded to 4 bytes: 16 pixels take 4 bytes, 33 would take
        // 8.
        const int maskStride = ((w + 31) / 32) * 4;
        QByteArray body;
        le32(body, 40);
        le32(body, quint32(w));
        le32(body, quint32(h * 2));  // colour and mask halves
        le16(body, 1);
        le16(body, 32);
        le32(body, 0);
        le32(body, quint32(w * h * 4 + maskStride * h));
        le32(body, 0);
        le32(body, 0);
        le32(body, 0);
        le32(body, 0);
        // Rows go bottom-up, as the bitmap format wants them, with each pixel in the order blue,
        // green, red, alpha.
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x) {
                const QRgb px = img.pixel(x, y);
                body.append(char(qBlue(px))).append(char(qGreen(px))).append(char(qRed(px))).append(char(qAlpha(px)));
            }
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(maskStride, '\0');
            for (int x = 0; x < w; ++x)
                if (qAlpha(img.pixel(x, y)) < 128)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            body += row;
        }
        bodies.push_back(body);
    }
    QByteArray out;
    le16(out, 0);
    le16(out, 1);
    le16(out, int(images.size()));
    // Bodies start after the 6-byte header and one 16-byte entry per image. With two images the
    // first is at 38, and after 1128 bytes the second is at 1166.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The fields are one byte wide, and the format reads 0 as 256, which is what the mask
        // leaves of 256.
        out.append(char(images[i].width() & 0xff)).append(char(images[i].height() & 0xff));
        out.append('\0').append('\0');
        le16(out, 1);
        le16(out, 32);
        le32(out, quint32(bodies[i].size()));
        le32(out, offset);
        offset += quint32(bodies[i].size());
    }
    for (const QByteArray& b : bodies)
        out += b;
    return out;
}

QByteArray wavBytes(const std::vector<std::int16_t>& points, int rate)
{
    QByteArray pcm;
    pcm.reserve(qsizetype(points.size() * 2));
    for (const std::int16_t point : points)
        codec::appendLE16(pcm, std::uint16_t(point));
    QByteArray wav("RIFF");
    // Counts all that follows this field: 4 bytes "WAVE", 24 of the format chunk, 8 of the data
    // chunk's header, then the samples. 1000 points give 2036.
    codec::appendLE32(wav, quint32(36 + pcm.size()));
    wav += "WAVEfmt ";
    codec::appendLE32(wav, 16);
    codec::appendLE16(wav, 1);  // PCM
    codec::appendLE16(wav, 1);  // mono
    codec::appendLE32(wav, quint32(rate));
    codec::appendLE32(wav, quint32(rate * 2));  // bytes per second
    codec::appendLE16(wav, 2);  // block align
    codec::appendLE16(wav, 16);  // bits per sample
    wav += "data";
    codec::appendLE32(wav, quint32(pcm.size()));
    return wav + pcm;
}

// Seven bits a byte, highest group first, with the top bit set on all but the last byte. 480
// becomes 0x83 0x60; 0 still gives one zero byte.
QByteArray midiVariableLength(std::uint32_t value)
{
    QByteArray v;
    v.prepend(char(value & 0x7f));
    while ((value >>= 7) > 0)
        v.prepend(char((value & 0x7f) | 0x80));
    return v;
}

QByteArray midiTrackChunk(const QByteArray& body)
{
    QByteArray out("MTrk");
    // The length leaves out the 8 bytes of tag and length.
    codec::appendBE32(out, std::uint32_t(body.size()));
    return out + body;
}

QByteArray midiHeaderChunk(int format, int tracks, int division)
{
    QByteArray out("MThd");
    // Six bytes follow: three 16-bit fields.
    codec::appendBE32(out, 6);
    codec::appendBE16(out, std::uint16_t(format));
    codec::appendBE16(out, std::uint16_t(tracks));
    codec::appendBE16(out, std::uint16_t(division));
    return out;
}

}  // namespace generator
