#pragma once

// Where everything sits in the game window's client area (the title
// picture's 251 x 340), in pixels. The window places its controls here, and the title picture, drawn by
// the content generator, puts its wells, plates and captions under them.

#include "core/content/Members.h"
#include "core/rules/GameState.h"

#include <QRect>

namespace content::layout {

constexpr int CellSize = content::member::CellSize.width();
// The playfield: the glass's 8 x 16 cells one pixel below the field's top.
constexpr QRect Field(4, 47, 144, 289);
constexpr int FieldOriginX = 0;
constexpr int FieldOriginY = 1;
static_assert(FieldOriginX + GlassColumns * CellSize == Field.width());
static_assert(FieldOriginY + GlassRows * CellSize == Field.height());
// The top left corner of the glass's cell in a column and row, in the playfield.
constexpr QPoint cellOrigin(int column, int row)
{
    return {FieldOriginX + CellSize * column, FieldOriginY + CellSize * row};
}
static_assert(content::member::PauseSize == Field.size());

// The music's controls on the strip above the playfield.
constexpr QRect MusicStrip(3, 37, 134, 11);
constexpr QRect MusicSelect(4, 38, 13, 9);
constexpr QRect MusicPlay(18, 38, 13, 9);
constexpr QRect MusicProgress(32, 38, 103, 8);

// The side panel: three counters (a bevel, and the label inside it), each
// under its caption, and the preview of the next figure.
constexpr QRect ScoreBevel(154, 75, 89, 15);
constexpr QRect LinesBevel(154, 121, 89, 15);
constexpr QRect LevelBevel(154, 169, 89, 15);
constexpr QRect counterLabel(QRect bevel)
{
    return bevel.adjusted(1, 1, -1, -1);
}
constexpr int CaptionHeight = 16;  // above each counter and the preview
constexpr QRect Preview(153, 217, 91, 49);

// The six command buttons, on a plate of their own, and the two small buttons
// at the top right.
constexpr QRect NewGameButton(159, 275, 25, 25);
constexpr QRect PauseButton(186, 275, 25, 25);
constexpr QRect TableButton(213, 275, 25, 25);
constexpr QRect SaveButton(159, 302, 25, 25);
constexpr QRect LoadButton(186, 302, 25, 25);
constexpr QRect QuitButton(213, 302, 25, 25);
constexpr QRect ButtonPlate(156, 272, 85, 58);
constexpr QRect SoundButton(214, 5, 15, 15);
constexpr QRect ResetButton(230, 5, 15, 15);

}  // namespace content::layout
