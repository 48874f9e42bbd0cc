#pragma once

// Game controllers, read through SDL's game-controller API and its mapping
// database (SDL_GAMECONTROLLERCONFIG adds mappings for unusual controllers).
// Their buttons and stick become keys (PadKeys), posted to the window that
// has the keyboard, so that they reach the game through the same key
// handling as the keyboard. Controllers may come and go at any time.
//
// SDL's controller events are read on the UI thread by a timer: twice a
// second while no controller is connected (to notice one plugged in), every
// few milliseconds while one is.

#include "desktop/PadKeys.h"

#include <QObject>
#include <QTimer>
#include <map>

namespace desktop {

class Gamepad : public QObject {
public:
    static constexpr int IdleMs = 500;
    static constexpr int ActiveMs = 8;

    explicit Gamepad(QObject* parent = nullptr);
    ~Gamepad() override;

    // Starts SDL's game controllers and the timer; false, with the reason on
    // standard error, when SDL cannot read controllers here.
    bool start();
    // Reads what the controllers did since the last time (the timer does).
    void poll();
    // How many controllers are connected.
    int controllers() const { return int(open_.size()); }
    PadKeys& keys() { return keys_; }

    // SDL's virtual controllers, standing in for real ones in scripts and
    // tests (the headless driver's "pad" commands): connect returns its
    // number (or -1), and what it does is read at the next poll().
    int connectVirtual();
    bool setVirtualButton(int number, PadButton button, bool down);
    bool setVirtualAxis(int number, PadAxis axis, int value);
    bool disconnectVirtual(int number);

private:
    void post(const PadKey& key, bool pressed, bool autoRepeat);

    bool started_ = false;
    QTimer timer_;
    PadKeys keys_;
    std::map<int, void*> open_;  // SDL's instance id -> its SDL_GameController
    std::map<int, void*> virtual_;  // number -> its SDL_Joystick
    int nextVirtual_ = 0;
};

}  // namespace desktop
