#pragma once

// Game controllers, read through SDL's game-controller API and its mapping
// database (SDL_GAMECONTROLLERCONFIG adds mappings for unusual controllers).
// Their buttons and stick become keys (PadKeys), posted to the window that
// has the keyboard, so that they reach the game through the same key
// handling as the keyboard. Controllers may come and go at any time.
//
// SDL's controller events are read on the UI thread by a timer: twice a
// second while no controller is connected (to notice one plugged in), every
// 8 ms while one is in use, and 60 times a second while one lies untouched
// (each reading wakes the program, about 1 % of a core at 125 a second).
//
// Virtual controllers stand in for real ones in scripts and tests. A script
// speaks one command a line (see command()); the headless driver passes its
// "pad" lines, and the game reads them from the named pipe that
// ZINTRA_PAD_FIFO names, so that a game can be played from a controller
// where no controller device exists.

#include "desktop/PadKeys.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <map>
#include <optional>

class QSocketNotifier;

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
    // Reads what the controllers did since the last time (the timer does).
    void poll();
    // How many controllers are connected.
    int controllers() const { return int(open_.size()); }

    // SDL's virtual controllers: connect returns its number (or -1), and what
    // it does is read at the next poll().
    int connectVirtual();
    bool setVirtualButton(int number, PadButton button, bool down);
    bool setVirtualAxis(int number, PadAxis axis, int value);
    bool disconnectVirtual(int number);

    // One command of a script, its words without "pad":
    //   connect N | disconnect N         virtual controller N (0..15)
    //   press N BUTTON | release N BUTTON
    //   axis N x|y VALUE                 the left stick, -32768..32767
    // BUTTON: a b x y back guide start leftstick rightstick leftshoulder
    // rightshoulder up down left right. What went wrong, or nothing; it is
    // read at the next poll().
    std::optional<QString> command(const QStringList& words);
    // Reads commands from a named pipe, a line each, as they come, for the
    // life of the program. False, with the reason on standard error, when
    // the path is not a pipe that can be opened.
    bool listen(const QString& fifoPath);

private:
    void post(const PadKey& key, bool pressed, bool autoRepeat);
    void readScript();

    bool started_ = false;
    QTimer timer_;
    PadKeys keys_;
    std::map<int, void*> open_;  // SDL's instance id -> its SDL_GameController
    std::map<int, void*> virtual_;  // number -> its SDL_Joystick
    int nextVirtual_ = 0;
    qint64 lastUseMs_ = -RestAfterMs;  // when a controller last did anything
    std::map<int, int> scripted_;  // a script's controller number -> virtual number
    int scriptFd_ = -1;
    QSocketNotifier* scriptNotifier_ = nullptr;
    QByteArray scriptBuffer_;
};

}  // namespace desktop
