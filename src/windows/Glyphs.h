#pragma once

// The pictures on the game window's buttons, drawn by our own code so that they
// stay crisp at their small sizes.

#include <QImage>

namespace windows::glyphs {

QImage newGame();  // 25 x 25 button
QImage pause();
QImage table();
QImage save();
QImage load();
QImage quit();
QImage reset();  // 15 x 15 button
QImage soundOff();  // 15 x 15 indicator
QImage musicSelect();  // 13 x 9 button
QImage musicPlay();  // 13 x 9 button

}  // namespace windows::glyphs
