#pragma once

// What the game asks of the X server and its window manager that Qt does not
// say for it: title bars without buttons (or with a close button alone), a
// task-bar title that is what the game set, where Qt would put the program's
// name, held keys reported as presses alone. On any other window system these
// do nothing.

#include <QString>

class QWidget;

namespace desktop::x11 {

// A title bar with the title alone: no window menu, no iconify, maximise or
// close button (Motif hints: move only, title and border).
void titleWithoutButtons(QWidget* window);
// A title bar with the title and a close button alone: moved and closed, not
// resized, minimised or maximised (a message box).
void titleWithCloseOnly(QWidget* window);

// Writes the title (and the icon's title) to the window's properties as
// given, also when it is empty, where Qt would put the program's name.
void setTitleProperties(QWidget* window, const QString& title);

// Asks the X server (XKB) to report a held key as repeated presses alone, with
// one release when the key really goes up, on Qt's own connection. Whether
// the server does so now.
bool requestDetectableAutoRepeat();

}  // namespace desktop::x11
