#pragma once

#include "platform/Application.h"

namespace app {

// Installs the handlers that show messages and end the program, shows the
// splash, creates every window in its order and returns the game window. The
// message loop is the caller's.
void createWindows(platform::Application& application);

}  // namespace app
