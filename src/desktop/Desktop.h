#pragma once

// Small services of the desktop: cursors made from our own bitmaps, kept in a
// program-wide table under a number, and opening a web or mail address with the
// desktop's default program.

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

// Opens the address with the desktop's default program; reports nothing when
// that fails.
void openAddress(const QString& address);

}  // namespace desktop
