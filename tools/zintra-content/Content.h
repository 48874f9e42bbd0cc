#pragma once

// The game's whole content, made by our own code: pictures drawn with QPainter,
// sounds synthesised sample by sample, music written note by note. Every
// function is deterministic: the same source gives the same bytes.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace generator {

struct Member {
    QString name;  // archive member name
    QByteArray bytes;  // file contents
};

// Every member in archive order, "Main.bmp" first.
std::vector<Member> allMembers();

// Pictures (Pictures.cpp).
QImage splashPicture();  // 263 x 134
QImage titlePicture();  // 251 x 340
QImage cellPicture(int colour);  // 18 x 18, 0 = empty cell
QImage pausePicture();  // 144 x 289
QImage top10Picture();  // 200 x 45
QImage flagPicture();  // 200 x 100
QImage iconPicture(int size);  // 16 or 32, with transparency
QColor blockColour(int colour);  // 1..7

// Sounds (Sounds.cpp): 16-bit mono PCM WAVE files.
QByteArray boomSound();
QByteArray downSound();
QByteArray lineSound();
QByteArray tableSound();
QByteArray congSound();

// Music (Music.cpp): a standard MIDI file.
QByteArray backgroundMusic();

// A contact sheet of every picture at twice its size with its name (Sheet.cpp).
QImage contactSheet();

// The file formats (Encoders.cpp).
QByteArray bmpBytes(const QImage& image);  // 24-bit Windows bitmap
QByteArray icoBytes(const std::vector<QImage>& images);  // Windows icon, 32-bit images
QByteArray wavBytes(const std::vector<std::int16_t>& points, int rate);  // 16-bit mono PCM WAVE
QByteArray midiVariableLength(std::uint32_t value);  // a delta time or a length
QByteArray midiTrackChunk(const QByteArray& body);  // "MTrk", length, body
QByteArray midiHeaderChunk(int format, int tracks, int division);  // "MThd"

}  // namespace generator
