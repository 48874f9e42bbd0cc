#pragma once

#include <QTimer>
#include <functional>

namespace desktop {

// A timer on the UI thread with the interval rules the game relies on: a
// different interval while enabled starts the period anew, the same interval
// changes nothing, and disabling then enabling starts a full period. Ticks keep
// coming inside modal dialogs, since those run nested event loops.
class Timer {
public:
    explicit Timer(int intervalMs = 1000);

    int interval() const { return interval_; }
    void setInterval(int intervalMs);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Each tick runs inside the event boundary, like every handler of a
    // window: an error it throws is shown and ends only that tick.
    std::function<void()> onTimer;

    // Runs one tick now, as the timer would, if it is enabled.
    void fire();
    // With the manual-timers seam (desktop/Seams.h) only fire() runs ticks.

private:
    QTimer timer_;
    int interval_;
    bool enabled_ = false;
};

}  // namespace desktop
