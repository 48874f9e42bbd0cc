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
// Ends the process at once with exit code 0 and no message (a second start
// that handed over to the copy already running). Tests see it through the
// program-end seam, with an empty caption and text.
[[noreturn]] void endProgramQuietly();
// Ends the process at once with the exit code, its output flushed and no
// destructor run: used where everything is written and closed already, and a
// destructor could only wait (for the sound server, a thread).
[[noreturn]] void exitNow(int code);
// Whether the program is ending that way (its message shows): nothing more is
// to be written or deleted.
bool programEnding();

}  // namespace sys
