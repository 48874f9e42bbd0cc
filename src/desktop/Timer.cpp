/*
 * Wraps a QTimer whose timeouts, like manual ticks, go through fire(), so one enabled check and
 * one runHandler() call serve both.
 */
#include "desktop/Timer.h"

#include "desktop/EventBoundary.h"
#include "desktop/Seams.h"

namespace desktop {

void Timer::fire()
{
    if (enabled_ && onTimer)
        runHandler(onTimer);
}

Timer::Timer(int intervalMs) : interval_(intervalMs)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

void Timer::setInterval(int intervalMs)
{
    if (intervalMs == interval_)
        return;
    interval_ = intervalMs;
    timer_.setInterval(intervalMs);  // restarts the period of a running timer
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // Under the manual seam enabled_ becomes true while the QTimer stays stopped, so fire() still
    // ticks.
    if (enabled && !seams().manualTimers)
        timer_.start();
    else
        timer_.stop();
}

}  // namespace desktop
