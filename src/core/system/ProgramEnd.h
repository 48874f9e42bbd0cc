#pragma once

#include <QString>
#include <functional>

namespace sys {

// Ending the program at once with a message (a missing or damaged data archive).
// The program installs a handler that shows the message box; tests put the
// program-end seam (core/system/Seams) in its place.
using ProgramEndHandler = std::function<void(const QString& caption, const QString& text, bool beep)>;
void setProgramEndHandler(ProgramEndHandler handler);

// Shows the message through the handler, then ends the process with exit code 1
// unless the handler threw.
[[noreturn]] void endProgram(const QString& caption, const QString& text, bool beep = false);
// Whether the program is ending that way (its message shows): nothing more is
// to be written or deleted.
bool programEnding();

}  // namespace sys
