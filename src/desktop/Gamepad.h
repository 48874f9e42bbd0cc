#pragma once

// Game controllers, read through SDL's game-controller API and its mapping
// database (SDL_GAMECONTROLLERCONFIG adds mappings for unusual controllers).
// Their buttons and stick become keys (PadKeys), delivered to the window that
// has the keyboard, so that they reach the game through the same key
// handling as the keyboard. Controllers may come and go at any time.
//
// SDL's controller events are read on the UI thread by a timer: twice a
// second while no controller is connected (to notice one plugged in), every
// 8 ms while one is in use, and 60 times a second while one lies untouched
// (each reading wakes the program, about 1 % of a core at 125 a second).
//
// A key reaches what a keyboard's key would reach when it is delivered, not
// when the button was pressed: presses read in one go (a script, a quick
// player) are delivered one by one, and a dialog that the first one opened
// takes the next, as it would take typed-ahead keys. A game that is hidden,
// or whose program is not active, takes nothing but the boss key.
//
// Virtual controllers for scripts and tests are PadScript's.

#include "desktop/PadKeys.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>

class QWidget;

namespace desktop {

class Gamepad : public QObject {
public:
    static constexpr int IdleMs = 500;
    static constexpr int ActiveMs = 8;
    static constexpr int RestMs = 16;
    // How long after the last use a controller counts as untouched.
    static constexpr int RestAfterMs = 2000;
    // A text field's property: the text a controller's Enter puts into it
    // while it is empty, for a field that must not stay empty.
    static constexpr const char* ControllerDefault = "controllerDefault";

    explicit Gamepad(QObject* parent = nullptr);
    ~Gamepad() override;

    // Starts SDL's game controllers and the timer; false, with the reason on
    // standard error, when SDL cannot read controllers here.
    bool start();
    // The same without waiting: when SDL's sound is starting on another
    // thread meanwhile, it starts a moment later.
    void startSoon();
    static constexpr int TryAgainMs = 20;
    bool started() const { return started_; }
    // Reads what the controllers did since the last time (the timer does).
    void poll();
    // How many controllers are connected.
    int controllers() const { return int(open_.size()); }

    // The window whose keys these are now, asked as each key is delivered;
    // nothing when the game takes no keys (hidden, or another program has the
    // keyboard). Unset: the modal dialog or the active window while the
    // program is active.
    std::function<QWidget*()> keyWindow;
    // The game window, whose keys are the game's own (PadContext::Game);
    // every other window is a dialog.
    std::function<QWidget*()> gameWindow;
    // The boss key (Guide): hides the game, or brings the hidden game back.
    std::function<void()> bossKey;

protected:
    bool event(QEvent* event) override;

private:
    // start() with sys::sdlStartLock() held.
    bool startLocked();
    void post(const PadKey& key, bool pressed, bool autoRepeat);
    void deliver(const PadKey& key, bool pressed, bool autoRepeat);
    QWidget* currentKeyWindow() const;
    PadContext context() const;

    bool started_ = false;
    QTimer timer_;
    PadKeys keys_;
    std::map<int, void*> open_;  // SDL's instance id -> its SDL_GameController
    qint64 lastUseMs_ = -RestAfterMs;  // when a controller last did anything
};

}  // namespace desktop
