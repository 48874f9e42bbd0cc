#include "desktop/Keys.h"

#include "desktop/EventBoundary.h"

#include <QTimer>

namespace desktop {

int virtualKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;  // letters and digits share their codes
    return 0;
}

TShiftState shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

bool KeyFolder::serverRepeatsAsPresses = false;

void KeyFolder::setServerRepeatsAsPresses(bool presses)
{
    serverRepeatsAsPresses = presses;
}

KeyFolder::KeyFolder()
{
    hold_.setSingleShot(true);
    hold_.setInterval(ReleaseHoldMs);
    QObject::connect(&hold_, &QTimer::timeout, [this] { flush(); });
}

void KeyFolder::press(const QKeyEvent* event)
{
    const int vk = virtualKey(event->key());
    // A press of the key already held, with no release between, is a repeat
    // (flagged by Qt or not): the window system sends repeats as presses alone.
    if (vk != 0 && vk == lastPressed_)
        repeatsWithoutReleases_ = true;
    lastPressed_ = vk;
    if (hasPending_) {
        // A release followed by a press of the same key with the same timestamp is
        // auto-repeat: the release never happened.
        if (pending_.key == vk && pending_.timestamp == event->timestamp())
            hasPending_ = false;
        else
            flush();
    }
    if (!vk || !onKeyDown)
        return;
    int key = vk;
    runHandler([&] { onKeyDown(key, shiftState(event->modifiers())); });
}

void KeyFolder::release(const QKeyEvent* event)
{
    lastPressed_ = 0;
    if (event->isAutoRepeat()) {
        repeatsWithoutReleases_ = false;  // the window system sends pairs after all
        return;
    }
    const int vk = virtualKey(event->key());
    if (!vk)
        return;
    flush();
    hasPending_ = true;
    pending_ = {vk, event->timestamp(), shiftState(event->modifiers())};
    if (repeatsWithoutReleases_ || serverRepeatsAsPresses) {
        flush();
        return;
    }
    // Held back briefly: the press of an auto-repeat pair was generated at the
    // same moment but may reach us in the next batch of window-system events.
    // A real press after a real release never has the same timestamp, so the
    // wait decides nothing wrongly; it only delays a real release a little.
    hold_.start();
}

void KeyFolder::flush()
{
    if (!hasPending_)
        return;
    hasPending_ = false;
    hold_.stop();
    if (!onKeyUp)
        return;
    int key = pending_.key;
    const TShiftState shift = pending_.shift;
    runHandler([&] { onKeyUp(key, shift); });
}

}  // namespace desktop
