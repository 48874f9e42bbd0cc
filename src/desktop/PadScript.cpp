/*
 * Turns lines of text into the actions of virtual SDL controllers, so that a script can play as a
 * person with a real one would. Lines arrive through a named pipe: its notifier calls readPipe,
 * which cuts the bytes into lines and hands the words to command; that changes a virtual joystick,
 * and Gamepad::poll then reads the change back from SDL. Two numberings meet here: scripted_ maps
 * a script's number (0 to 15) to the number connectVirtual gave out, and virtual_ maps that one to
 * the SDL joystick. A watcher on the pipe and its folder opens the pipe anew when it is replaced.
 */
#include "desktop/PadScript.h"

#include "core/system/Report.h"
#include "desktop/Gamepad.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

// A whole decimal number within low and high, both included, or nothing: with 0 and 15, "15" gives
// 15, while "16", "-1" and "2x" give nothing.
std::optional<int> number(const QString& word, int low, int high)
{
    bool ok = false;
    const int value = word.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace

PadScript::PadScript(Gamepad& gamepad, QObject* parent) : QObject(parent), gamepad_(gamepad) {}

// Reading stops first, so that no command comes in while the controllers go. Numbers are given out
// from 0 upwards without gaps; those disconnected earlier are no longer in virtual_, and
// disconnectVirtual passes over them.
PadScript::~PadScript()
{
    closePipe();
    for (int n = 0; n < nextVirtual_; ++n)
        disconnectVirtual(n);
}

// Returns the new controller's number, or -1 when SDL gives none. Numbers are not reused: after 0
// is disconnected the next one is 1, so an old number cannot reach a newer controller.
int PadScript::connectVirtual()
{
    if (!gamepad_.start())
        return -1;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Declares as many axes and buttons as SDL's controller enums have, so that those enums'
    // values serve directly as indices in the two setters.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual controller";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick)
        return -1;
    virtual_[nextVirtual_] = joystick;
    return nextVirtual_++;
}

// False for an unknown number as well as for SDL's refusal. The button's value goes to SDL
// unchanged, which relies on PadButton being numbered as SDL numbers its buttons.
bool PadScript::setVirtualButton(int number, PadButton button, bool down)
{
    const auto it = virtual_.find(number);
    return it != virtual_.end() &&
        SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(it->second), int(button), down ? 1 : 0) == 0;
}

// The value is clamped before it is narrowed to 16 bits: 40000 becomes 32767, where the bare cast
// would wrap it to -25536, the opposite direction.
bool PadScript::setVirtualAxis(int number, PadAxis axis, int value)
{
    const auto it = virtual_.find(number);
    return it != virtual_.end() &&
        SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(it->second),
                                   axis == PadAxis::LeftX ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY,
                                   Sint16(std::clamp(value, -32768, 32767))) == 0;
}

bool PadScript::disconnectVirtual(int number)
{
    const auto it = virtual_.find(number);
    if (it == virtual_.end())
        return false;
    auto* joystick = static_cast<SDL_Joystick*>(it->second);
    // The instance id is taken while the joystick is still open; it is what finds the device again
    // below.
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    virtual_.erase(it);
    // Detaching wants a device index, and indices shift as controllers come and go, so the present
    // one is looked up by the instance id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return SDL_JoystickDetachVirtual(i) == 0;
    return false;
}

// Carries out one command, given without the leading "pad". Returns nothing on success, otherwise
// the text that says what was wrong.
std::optional<QString> PadScript::command(const QStringList& words)
{
    static const QString usage =
        QStringLiteral("usage: connect|disconnect N, press|release N BUTTON, axis N x|y VALUE (N: 0..15)");
    if (words.size() < 2)
        return usage;
    const QString& what = words[0];
    const std::optional<int> pad = number(words[1], 0, 15);
    if (!pad)
        return usage;
    const auto it = scripted_.find(*pad);
    bool done = false;
    // Handled before the check below, as the one command whose controller must not exist yet. Any
    // other word with a free number, even a misspelt one, is answered with "is not connected"
    // rather than the usage.
    if (what == QLatin1String("connect") && words.size() == 2) {
        if (it != scripted_.end())
            return QStringLiteral("controller %1 is connected already").arg(*pad);
        const int n = connectVirtual();
        if (n < 0)
            return QStringLiteral("no virtual controller can be connected: ") + QString::fromUtf8(SDL_GetError());
        scripted_[*pad] = n;
        return std::nullopt;
    }
    if (it == scripted_.end())
        return QStringLiteral("controller %1 is not connected").arg(*pad);
    if (what == QLatin1String("disconnect") && words.size() == 2) {
        done = disconnectVirtual(it->second);
        // The script's number is freed even if SDL refused to detach, so that it can be connected
        // again.
        scripted_.erase(it);
    } else if ((what == QLatin1String("press") || what == QLatin1String("release")) && words.size() == 3) {
        const std::optional<PadButton> button = padButtonNamed(words[2]);
        if (!button)
            return QStringLiteral("unknown button \"%1\" (%2)").arg(words[2], padButtonWords());
        done = setVirtualButton(it->second, *button, what == QLatin1String("press"));
    } else if (what == QLatin1String("axis") && words.size() == 4 &&
               (words[2] == QLatin1String("x") || words[2] == QLatin1String("y"))) {
        const std::optional<int> value = number(words[3], -32768, 32767);
        if (!value)
            return QStringLiteral("the axis goes from -32768 to 32767, not \"%1\"").arg(words[3]);
        done = setVirtualAxis(it->second, words[2] == QLatin1String("x") ? PadAxis::LeftX : PadAxis::LeftY, *value);
    } else {
        return usage;
    }
    if (!done)
        return QStringLiteral("the virtual controller did not take it");
    return std::nullopt;
}

// Replaces any pipe listened to before. False when the path is not a pipe that can be opened,
// which is reported, or when the controllers cannot be started.
bool PadScript::listen(const QString& fifoPath)
{
    closePipe();
    path_ = fifoPath;
    if (!openPipe(true))
        return false;
    if (!gamepad_.start()) {
        closePipe();
        return false;
    }
    // The pipe and its folder are watched (inotify: nothing while idle), so
    // that a pipe removed and made again under the same name is read.
    delete watcher_;
    watcher_ = new QFileSystemWatcher(this);
    watcher_->addPath(path_);
    watcher_->addPath(QFileInfo(path_).absolutePath());
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { pipeMayHaveChanged(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { pipeMayHaveChanged(); });
    return true;
}

bool PadScript::openPipe(bool reportFailure)
{
    const QByteArray path = QFile::encodeName(path_);
    struct stat info {};
    // Only a pipe: opening a device or a file could do something else.
    if (::stat(path.constData(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
        if (reportFailure)
            sys::reportError(QStringLiteral("controller script \"%1\": not a named pipe").arg(path_));
        return false;
    }
    // Opened for writing too, so that the pipe never reads as ended when a
    // writer goes: the next writer carries on.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // The path may have come to name something else since the check above, so the opened file
    // itself is checked. This also leaves its device and inode in info, by which
    // pipeMayHaveChanged knows the pipe.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        if (reportFailure)
            sys::reportError(QStringLiteral("controller script \"%1\": %2")
                                 .arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    fd_ = fd;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    // Half a line left from an earlier pipe must not run into the first line of this one.
    buffer_.clear();
    dropping_ = false;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readPipe(); });
    return true;
}

void PadScript::closePipe()
{
    // The notifier goes before the descriptor it watches is closed. With nothing open this does
    // nothing, so it may be called at any time.
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Runs on any change in the folder, most of which may have nothing to do with the pipe. Device and
// inode decide: the open descriptor keeps the old inode in use, so a pipe made anew under the same
// name has a different one.
void PadScript::pipeMayHaveChanged()
{
    struct stat info {};
    const bool isPipe = ::stat(QFile::encodeName(path_).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    if (isPipe && fd_ >= 0 && info.st_dev == device_ && info.st_ino == inode_)
        return;  // the same pipe
    closePipe();
    if (isPipe && openPipe(false)) {
        toldGone_ = false;
        // A watch on a file ends with the file: the new one is watched again.
        if (!watcher_->files().contains(path_))
            watcher_->addPath(path_);
        return;
    }
    // Said once per disappearance; otherwise each further change in the folder would repeat it. A
    // successful reopening allows it again.
    if (!toldGone_)
        sys::reportError(QStringLiteral("controller script \"%1\": the pipe is gone; it is read again when a pipe "
                                        "is made there")
                             .arg(path_));
    toldGone_ = true;
}

void PadScript::readPipe()
{
    char chunk[4096];
    ssize_t got = 0;
    // Reads until the pipe is empty; being non-blocking, it then returns -1 instead of waiting. A
    // chunk may end in mid-line, and buffer_ keeps the beginning until the rest comes.
    while ((got = ::read(fd_, chunk, sizeof chunk)) > 0) {
        QByteArray data(chunk, got);
        // The rest of a line already found too long goes, to its end.
        if (dropping_) {
            const qsizetype end = data.indexOf('\n');
            if (end < 0)
                continue;
            // Only the tail and its line end go: of "xyz\npress 0 a\n" the first 4 bytes are
            // removed, and "press 0 a" is still carried out.
            data.remove(0, end + 1);
            dropping_ = false;
        }
        buffer_.append(data);
        qsizetype end = 0;
        while ((end = buffer_.indexOf('\n')) >= 0) {
            const QByteArray raw = buffer_.left(end);
            buffer_.remove(0, end + 1);
            // A long line can also arrive complete, its end in the same chunk, before the check
            // after this loop sees it.
            if (raw.size() > LongestLine) {
                sys::reportError(
                    QStringLiteral("controller script: a line of more than %1 bytes dropped").arg(LongestLine));
                continue;
            }
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.first() == QLatin1String("pad"))
                words.removeFirst();
            // Polling after each command matters when a press and its release arrive together: SDL
            // applies a virtual button's state only when it updates, so without a reading between
            // them the press would be lost.
            if (const std::optional<QString> error = command(words))
                sys::reportError(QStringLiteral("controller script: \"%1\": %2").arg(line, *error));
            else
                gamepad_.poll();  // read at once
        }
        // Said once for the line, however long it goes on.
        if (buffer_.size() > LongestLine) {
            sys::reportError(
                QStringLiteral("controller script: a line of more than %1 bytes dropped").arg(LongestLine));
            // No line end is left in the buffer here, so all of it belongs to the one overlong
            // line; dropping_ carries the skipping into the next chunks.
            buffer_.clear();
            dropping_ = true;
        }
    }
}

}  // namespace desktop
