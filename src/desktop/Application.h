#pragma once

// The application object: the title and icon of the program's task-bar entry,
// minimising every window at once and restoring them, and the minimise, restore
// and deactivation events. On Linux the task-bar entry belongs to the main
// window, so the application title and icon are that window's own title and icon
// as the window manager sees them; its caption bar shows its own caption.

#include "desktop/Gamepad.h"
#include "desktop/PadScript.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <functional>
#include <vector>

namespace desktop {

class Form;

class Application : public QApplication {
    Q_OBJECT
public:
    // How long a window manager has to hide the windows before the game
    // takes it that it will not.
    static constexpr int WindowManagerAnswerMs = 1500;

    Application(int& argc, char** argv);
    ~Application() override;
    static Application* instance();

    static QString title();
    void setTitle(const QString& title);
    QIcon icon() const { return icon_; }
    void setIcon(const QIcon& icon);
    // While the boss key's disguise is on, the main window's class is one that
    // no desktop entry claims, so that shells name and picture it by its own
    // title and icon, not as the game; off, the game's own class is back.
    void setDisguised(bool disguised);
    // The boss key's disguise put on: the class above, the title, and the
    // icon read from the file (a plain document icon when it cannot be read or
    // is no icon; most players have no .ico at hand). The file is read again
    // only when another is named or it changed (its size or time of change),
    // not at every boss key.
    void disguise(const QString& title, const QString& iconFile);

    void setMainForm(Form* form);
    Form* mainForm() const { return mainForm_; }

    // Creates a window and runs its creation handler inside the error boundary.
    template <class T, class... Args>
    T* createForm(Args&&... args);

    // Minimises every visible top-level window at once, then runs onMinimize;
    // does nothing when already minimised, or while the main window is not
    // shown (a box of the start-up).
    void minimize();
    bool isMinimized() const { return minimized_; }
    // Restores the windows minimised by minimize(), then runs onRestore.
    void restore();

    // Whether the program is the active one (another program's window has not
    // taken the keyboard).
    bool isActive() const { return active_; }

    // Game controllers, as keys to the window that has the keyboard; started
    // by the program (a tool that does not start it reads none).
    Gamepad& gamepad() { return gamepad_; }
    // Virtual controllers played by a script.
    PadScript& padScript() { return padScript_; }

    // Runs `job` once `window` has painted its first frame, or after
    // `latestMs` when it has not by then (it starts hidden or minimised):
    // for what the player does not see at once, so that it does not compete
    // with the first frame.
    void afterFirstFrame(QWidget* window, std::function<void()> job, int latestMs);

    std::function<void()> onMinimize;
    std::function<void()> onRestore;
    std::function<void()> onDeactivate;

    // Exceptions that escape an event handler end it and show the standard error box.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void stateChanged(Qt::ApplicationState state);

    Form* mainForm_ = nullptr;
    QIcon icon_;
    QByteArray ownClass_;  // the window class while disguised; empty otherwise
    std::vector<QPointer<QWidget>> covers_;  // the plain surfaces over our windows while disguised
    // The disguise's icon as last read, and the file, size and time of change
    // it was read from.
    QString disguiseIconStamp_;
    QIcon disguiseIcon_;
    bool minimized_ = false;
    Gamepad gamepad_;
    PadScript padScript_{gamepad_};  // after the gamepad, which it drives
    bool active_ = false;
};

void runCreate(Form* form);

// Settles, before the application object is made, what the environment leaves
// open: under a Wayland session that has XWayland the windows go through X11
// (the game places its own windows, which Wayland does not allow) unless the
// user chose a platform; a fractional scale factor, from QT_SCALE_FACTOR or
// from the screen, is rounded to a whole one, so that pictures stay crisp,
// and down where the window tallestWindow pixels high (at scale 1, outer)
// would not fit on the X screen.
void prepareDesktopEnvironment(int tallestWindow = 0);
// The whole scale factor for a requested one: rounded, at least 1, and lower
// while a window tallestWindow high would be taller than the screen.
int wholeScaleFactor(double requested, int screenHeight, int tallestWindow);

// Without a display the toolkit aborts while the application object is made.
// While this guard lives, that failure becomes one line on standard error that
// names the platform tried, and exit code 1. The toolkit's other messages of
// that moment are held back and printed when the guard ends.
class DisplayGuard {
public:
    DisplayGuard(int argc, char** argv);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};

template <class T, class... Args>
T* Application::createForm(Args&&... args)
{
    T* form = new T(std::forward<Args>(args)...);
    runCreate(form);
    return form;
}

}  // namespace desktop
