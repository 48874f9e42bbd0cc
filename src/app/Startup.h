#pragma once

#include "platform/Application.h"

namespace app {

// Installs the handler that shows a message and ends the program, claims the
// working folder, shows the splash and creates every window in its order
// (fmGame first). The message loop is the caller's.
void createWindows(platform::Application& application);
// Destroys the windows in the reverse order of their creation.
void destroyWindows(platform::Application& application);

// Logout, kill and Ctrl+C close the game as F10 does: working files deleted,
// players closed, settings written; then the program ends with exit code 0.
// Errors go to standard error only, since nobody may be there to answer a box.
[[noreturn]] void closeOnSignal();

}  // namespace app
