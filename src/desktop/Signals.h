#pragma once

// Termination signals as events: SIGTERM (kill, shutdown), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (logout, a closed terminal) call a handler on the UI
// thread, so that the program can close as it does on F10. A second signal
// while that runs ends the program at once.

#include <functional>

class QObject;

namespace desktop {

// Catches the signals from the very start of the program: one that comes
// before a handler is set is kept and handled once it is (and a start-up that
// hangs is ended after ten seconds).
void catchTerminationSignals();
// Calls `handler` on the UI thread for a signal caught (catching them first if
// that was not done).
void onTerminationSignal(QObject* context, std::function<void()> handler);

}  // namespace desktop
