#pragma once

#include <QString>
#include <functional>

namespace platform {

// Ending the program at once with a message (a missing or damaged data archive).
// The program installs a handler that shows the message box; tests install one
// that throws, so that the ending can be observed without the test dying.
using ProgramEndHandler = std::function<void(const QString& caption, const QString& text, bool beep)>;
void setProgramEndHandler(ProgramEndHandler handler);

// Shows the message through the handler, then ends the process with exit code 1
// unless the handler threw.
[[noreturn]] void endProgram(const QString& caption, const QString& text, bool beep = false);

}  // namespace platform
