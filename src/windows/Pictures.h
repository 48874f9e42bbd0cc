#pragma once

// The game's pictures, extracted from the data archive at start-up and kept
// until exit: the playfield's cells, the title (the game window's background),
// the TOP10 heading and the flag of the About window.

#include <QImage>
#include <array>

// The pause picture's place among the cell pictures.
constexpr int PausePicture = 8;
extern std::array<QImage, 9> CellPictures;  // 0 empty, 1..7 colours, PausePicture
extern QImage TitlePicture;
extern QImage Top10Picture;
extern QImage FlagPicture;

// Loads the pictures in their order, each from the shared working file before
// the next extraction overwrites it. One that cannot be loaded is reported and
// replaced by a plain picture of its size.
namespace windows::pictures {
void loadAll();

// One picture file of the archive, a Windows bitmap, or a null picture when
// it is none.
QImage readBitmap(const QString& file);
}  // namespace windows::pictures
