#pragma once

// What the game asks of the X server and its window manager that Qt does not
// say for it: title bars without buttons (or with a close button alone), a
// task-bar title that is what the game set, where Qt would put the program's
// name, held keys reported as presses alone. On any other window system these
// do nothing.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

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

// Keeps a dialog or box off the task bar and the pager (_NET_WM_STATE_SKIP_
// TASKBAR, _NET_WM_STATE_SKIP_PAGER), so that the game has one entry there
// whatever it shows. Before the window is mapped the states are written for
// the window manager to read; after, it is asked for them.
void keepOffTaskbar(QWidget* window);

// The window's class (WM_CLASS: instance name and class name, each ended by a
// zero byte), as it is and as it is to be: shells tie a window to its
// program's desktop entry by it, and some window lists name the window by it.
// A window manager that reads the class only when it takes a window (xfwm4)
// takes a shown window anew, in the state and place it had. Empty on any
// other window system.
QByteArray windowClass(QWidget* window);
void setWindowClass(QWidget* window, const QByteArray& instanceAndClass);

// Asks the X server (XKB) to report a held key as repeated presses alone, with
// one release when the key really goes up, on Qt's own connection. Whether
// the server does so now.
bool requestDetectableAutoRepeat();

// Whether the window manager has the window iconified (WM_STATE): false when
// no window manager has said so (none runs, or it never sets WM_STATE);
// nothing when not on X11.
std::optional<bool> isIconic(QWidget* window);

// Asks the window manager to bring the main window of another process (its
// _NET_WM_PID, not a dialog) to the front, un-minimising it; whether there
// was such a window to ask for (never on another window system).
bool activateWindowOfProcess(qint64 pid);

// Sends what is queued on Qt's connection to the X server now.
void flush();

// The X server's keyboard repeat (XKB): the delay before the first repeat and
// the time between repeats, in milliseconds; nothing when not on X11.
std::optional<std::pair<int, int>> keyboardRepeat();

}  // namespace desktop::x11
