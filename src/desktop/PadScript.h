#pragma once

// Virtual controllers for scripts and tests, driving a Gamepad: SDL's virtual
// controllers stand in for real ones, so that a game can be played from a
// controller where no controller device exists. A script speaks one command
// a line (see command()); the headless driver passes its "pad" lines, and the
// game reads them from the named pipe that ZINTRA_PAD_FIFO names.

#include "desktop/PadKeys.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <sys/types.h>

class QFileSystemWatcher;
class QSocketNotifier;

namespace desktop {

class Gamepad;

class PadScript : public QObject {
public:
    // A line longer than this is no command; it is dropped.
    static constexpr qsizetype LongestLine = 1024;

    explicit PadScript(Gamepad& gamepad, QObject* parent = nullptr);
    ~PadScript() override;

    // SDL's virtual controllers: connect returns its number (or -1), and what
    // it does is read at the gamepad's next poll().
    int connectVirtual();
    bool setVirtualButton(int number, PadButton button, bool down);
    bool setVirtualAxis(int number, PadAxis axis, int value);
    bool disconnectVirtual(int number);

    // One command of a script, its words without "pad":
    //   connect N | disconnect N         virtual controller N (0..15)
    //   press N BUTTON | release N BUTTON
    //   axis N x|y VALUE                 the left stick, -32768..32767
    // BUTTON: one of PadButtons' words. What went wrong, or nothing; it is
    // read at the gamepad's next poll().
    std::optional<QString> command(const QStringList& words);

    // Reads commands from a named pipe, a line each, as they come, for the
    // life of the program; a pipe made anew under the same name is read in
    // its place. False, with the reason on standard error, when the path is
    // not a pipe that can be opened.
    bool listen(const QString& fifoPath);

private:
    bool openPipe(bool reportFailure);
    void closePipe();
    void readPipe();
    void pipeMayHaveChanged();

    Gamepad& gamepad_;
    std::map<int, void*> virtual_;  // number -> its SDL_Joystick
    int nextVirtual_ = 0;
    std::map<int, int> scripted_;  // a script's controller number -> virtual number

    QString path_;
    int fd_ = -1;
    dev_t device_ = 0;  // the pipe read now, to tell it from one made anew
    ino_t inode_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    QByteArray buffer_;
    bool dropping_ = false;  // within a line too long to be a command
    bool toldGone_ = false;
};

}  // namespace desktop
