#pragma once

// Termination signals as events: SIGTERM (kill, shutdown), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (logout, a closed terminal) call a handler on the UI
// thread, so that the program can close as it does on F10. A second signal
// while that runs ends the program at once.

#include <functional>

class QObject;

namespace desktop {

void onTerminationSignal(QObject* context, std::function<void()> handler);

}  // namespace desktop
