#pragma once

// Keys as the game sees them: Windows virtual-key codes with the set of held
// modifiers. A held key gives repeated key-downs and one key-up at its real
// release; X11's synthetic release-and-press pairs of auto-repeat are folded.

#include <QKeyEvent>
#include <QObject>
#include <QTimer>
#include <functional>

namespace desktop {

enum VirtualKey : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_F1 = 112,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
};

enum ShiftFlag : int { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = int;

// 0 for keys the game has no code for.
int virtualKey(int qtKey);
TShiftState shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

// Turns Qt's key events into the game's key-down and key-up calls, with a held
// key's auto-repeat as repeated key-downs and one key-up at the end.
//
// Where the window system reports auto-repeat as presses alone (X11's
// detectable auto-repeat, which Qt asks for), every release is real and is
// delivered at once. Where it sends release-and-press pairs, a release is held
// back briefly to see whether its press follows.
class KeyFolder {
public:
    static constexpr int ReleaseHoldMs = 30;
    KeyFolder();

    // The handler may set the key to 0 to consume it.
    std::function<void(int& key, TShiftState shift)> onKeyDown;
    std::function<void(int& key, TShiftState shift)> onKeyUp;

    void press(const QKeyEvent* event);
    void release(const QKeyEvent* event);
    // Delivers a release held back to see whether a repeat press follows it.
    void flush();

    // The window system reports held keys as repeated presses alone (X11 with
    // detectable auto-repeat, which the application asks for): every release
    // is real and delivered at once.
    static void setServerRepeatsAsPresses(bool presses);

private:
    struct Pending {
        int key = 0;
        quint64 timestamp = 0;
        TShiftState shift = 0;
    };
    bool hasPending_ = false;
    Pending pending_;
    // A repeated press came without a release before it: releases are real.
    bool repeatsWithoutReleases_ = false;
    int lastPressed_ = 0;  // the key of the last event, if it was a press
    QTimer hold_;  // one timer, restarted by each held release
    static bool serverRepeatsAsPresses;
};

}  // namespace desktop
