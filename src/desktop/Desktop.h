#pragma once

// Small services of the desktop: cursors made from our own bitmaps, kept in a
// program-wide table under a number, opening a web or mail address with the
// desktop's default program, and the player's login name.

#include <QCursor>
#include <QIcon>
#include <QString>

namespace desktop {

// Builds a two-colour cursor from 32 rows of 32 characters: '#' black, 'o'
// white, anything else transparent.
QCursor cursorFromArt(const char* const rows[32], QPoint hotspot);

void registerCursor(int number, const QCursor& cursor);
QCursor cursor(int number);

// Every size of a Windows icon file (.ico), whatever the file is named; an
// empty icon for a file that cannot be read or is no icon (a PNG, a bitmap).
QIcon readIconFile(const QString& fileName);

// A plain document (a white page with a folded corner and lines of text),
// drawn by the game at the sizes shells ask for: what the boss key's disguise
// wears when its icon file cannot be read, so that it never shows the game's
// own icon.
QIcon neutralDocumentIcon();

// Opens the address with the desktop's default program; reports nothing when
// that fails.
void openAddress(const QString& address);

// The name the player logged in with ("Player" when the system has none).
QString loginName();

}  // namespace desktop
