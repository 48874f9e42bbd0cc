#include "desktop/Gamepad.h"

#include "core/system/Report.h"
#include "desktop/Application.h"
#include "desktop/Form.h"
#include "desktop/X11.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QHash>
#include <QLineEdit>
#include <QSocketNotifier>
#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

// X11's usual keyboard repeat, until the X server tells its own: after 500 ms,
// 30 a second.
constexpr int RepeatDelayMs = 500;
constexpr int RepeatIntervalMs = 33;

qint64 nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

std::optional<PadButton> padButton(int sdlButton)
{
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
        return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::DpadRight;
    default:
        return std::nullopt;
    }
}

int sdlButton(PadButton button)
{
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (padButton(b) == button)
            return b;
    return SDL_CONTROLLER_BUTTON_INVALID;
}

// The window whose keys these are: a modal dialog while one is up (also when
// another program has the keyboard: a controller plays on), else the active
// window while it is shown, else the game window.
QWidget* keyWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    return Application::instance() ? Application::instance()->mainForm() : nullptr;
}

// The control of the window that has its focus (the window's own choice while
// it is not active).
QWidget* focusIn(QWidget* window)
{
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == window)
        return focus;
    return window->focusWidget();
}

// The keyboard's repeat as the X server has it now, for held controls to
// repeat as held keys do.
void followKeyboardRepeat(PadKeys& keys)
{
    if (const std::optional<std::pair<int, int>> repeat = x11::keyboardRepeat())
        keys.setRepeat(repeat->first, repeat->second);
}

const QHash<QString, PadButton>& buttonNames()
{
    static const QHash<QString, PadButton> names = {
        {"a", PadButton::A},
        {"b", PadButton::B},
        {"x", PadButton::X},
        {"y", PadButton::Y},
        {"back", PadButton::Back},
        {"guide", PadButton::Guide},
        {"start", PadButton::Start},
        {"leftstick", PadButton::LeftStick},
        {"rightstick", PadButton::RightStick},
        {"leftshoulder", PadButton::LeftShoulder},
        {"rightshoulder", PadButton::RightShoulder},
        {"up", PadButton::DpadUp},
        {"down", PadButton::DpadDown},
        {"left", PadButton::DpadLeft},
        {"right", PadButton::DpadRight},
    };
    return names;
}

std::optional<int> number(const QString& word, int low, int high)
{
    bool ok = false;
    const int value = word.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace

Gamepad::Gamepad(QObject* parent) : QObject(parent), keys_(RepeatDelayMs, RepeatIntervalMs)
{
    timer_.callOnTimeout(this, [this] { poll(); });
    keys_.onKey = [this](const PadKey& key, bool pressed, bool autoRepeat) { post(key, pressed, autoRepeat); };
    keys_.context = [] {
        QWidget* window = keyWindow();
        if (!window || (Application::instance() && window == Application::instance()->mainForm()))
            return PadContext::Game;
        return qobject_cast<QLineEdit*>(focusIn(window)) ? PadContext::TextField : PadContext::Dialog;
    };
}

Gamepad::~Gamepad()
{
    if (scriptFd_ >= 0)
        ::close(scriptFd_);
    if (!started_)
        return;
    for (int number = 0; number < nextVirtual_; ++number)
        disconnectVirtual(number);
    for (const auto& [id, controller] : open_)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepad::start()
{
    if (started_)
        return true;
    // SIGINT and SIGTERM must end the program as usual, not become SDL events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        sys::reportError(QStringLiteral("no game controllers: ") + QString::fromUtf8(SDL_GetError()));
        return false;
    }
    started_ = true;
    followKeyboardRepeat(keys_);
    timer_.start(IdleMs);
    poll();  // the controllers connected already
    return true;
}

void Gamepad::poll()
{
    if (!started_)
        return;
    SDL_PumpEvents();
    SDL_Event events[32];
    int count = 0;
    while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED)) >
           0) {
        lastUseMs_ = nowMs();
        for (int i = 0; i < count; ++i) {
            const SDL_Event& e = events[i];
            switch (e.type) {
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which)) {
                    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
                    if (open_.count(id)) {
                        SDL_GameControllerClose(controller);  // told twice
                    } else {
                        open_[id] = controller;
                        followKeyboardRepeat(keys_);
                    }
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (const auto it = open_.find(e.cdevice.which); it != open_.end()) {
                    keys_.removed(it->first, nowMs());
                    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                    open_.erase(it);
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const std::optional<PadButton> button = padButton(e.cbutton.button))
                    keys_.button(e.cbutton.which, *button, e.type == SDL_CONTROLLERBUTTONDOWN, nowMs());
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                    keys_.axis(e.caxis.which,
                               e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? PadAxis::LeftX : PadAxis::LeftY,
                               e.caxis.value, nowMs());
                break;
            default:
                break;
            }
        }
    }
    // Nothing else is read from SDL's queue: whatever else it holds goes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const qint64 now = nowMs();
    keys_.advance(now);
    int interval = IdleMs;
    if (!open_.empty())
        interval = keys_.nextRepeatMs() != 0 || now - lastUseMs_ < RestAfterMs ? ActiveMs : RestMs;
    if (timer_.interval() != interval)
        timer_.setInterval(interval);
}

void Gamepad::post(const PadKey& key, bool pressed, bool autoRepeat)
{
    // The boss key hides the game; a controller has no task bar to click to
    // bring it back, so its boss key does that too.
    if (Application* app = Application::instance(); app && app->isMinimized() && key.key == Qt::Key_Backspace) {
        if (pressed && !autoRepeat)
            app->restore();
        return;
    }
    QWidget* window = keyWindow();
    if (!window)
        return;
    // The boss key goes to the window itself, so that no edit field takes it
    // as a Backspace to edit with; other keys to the window's focused control.
    QWidget* target = window;
    if (QWidget* focus = focusIn(window); focus && key.key != Qt::Key_Backspace)
        target = focus;
    // Typing stays on the keyboard: an empty text field that offers a default
    // (its ControllerDefault property) takes it when the controller accepts.
    if (auto* field = qobject_cast<QLineEdit*>(target);
        field && pressed && key.key == Qt::Key_Return && field->text().isEmpty())
        field->setText(field->property(ControllerDefault).toString());
    QString text;
    if (key.key == Qt::Key_Space)
        text = QStringLiteral(" ");
    else if (key.key == Qt::Key_Return)
        text = QStringLiteral("\r");
    else if (key.key == Qt::Key_Tab)
        text = QStringLiteral("\t");
    else if (key.key == Qt::Key_Escape)
        text = QStringLiteral("\x1b");
    QCoreApplication::postEvent(
        target,
        new QKeyEvent(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key.key, key.modifiers, text, autoRepeat));
}

int Gamepad::connectVirtual()
{
    if (!start())
        return -1;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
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

bool Gamepad::setVirtualButton(int number, PadButton button, bool down)
{
    const auto it = virtual_.find(number);
    return it != virtual_.end() &&
        SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(it->second), sdlButton(button), down ? 1 : 0) == 0;
}

bool Gamepad::setVirtualAxis(int number, PadAxis axis, int value)
{
    const auto it = virtual_.find(number);
    return it != virtual_.end() &&
        SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(it->second),
                                   axis == PadAxis::LeftX ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY,
                                   Sint16(std::clamp(value, -32768, 32767))) == 0;
}

bool Gamepad::disconnectVirtual(int number)
{
    const auto it = virtual_.find(number);
    if (it == virtual_.end())
        return false;
    auto* joystick = static_cast<SDL_Joystick*>(it->second);
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    virtual_.erase(it);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return SDL_JoystickDetachVirtual(i) == 0;
    return false;
}

std::optional<QString> Gamepad::command(const QStringList& words)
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
        scripted_.erase(it);
    } else if ((what == QLatin1String("press") || what == QLatin1String("release")) && words.size() == 3) {
        if (!buttonNames().contains(words[2]))
            return QStringLiteral("unknown button \"%1\" (a, b, x, y, back, guide, start, leftstick, rightstick, "
                                  "leftshoulder, rightshoulder, up, down, left, right)")
                .arg(words[2]);
        done = setVirtualButton(it->second, buttonNames()[words[2]], what == QLatin1String("press"));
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

bool Gamepad::listen(const QString& fifoPath)
{
    const QByteArray path = QFile::encodeName(fifoPath);
    struct stat info {};
    // Only a pipe: opening a device or a file could do something else.
    if (::stat(path.constData(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
        sys::reportError(QStringLiteral("controller script \"%1\": not a named pipe").arg(fifoPath));
        return false;
    }
    // Opened for writing too, so that the pipe never reads as ended when a
    // writer goes: the next writer carries on.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        sys::reportError(
            QStringLiteral("controller script \"%1\": %2").arg(fifoPath, QString::fromLocal8Bit(std::strerror(errno))));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (!start()) {
        ::close(fd);
        return false;
    }
    if (scriptFd_ >= 0) {
        delete scriptNotifier_;
        ::close(scriptFd_);
    }
    scriptFd_ = fd;
    scriptNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(scriptNotifier_, &QSocketNotifier::activated, this, [this] { readScript(); });
    return true;
}

void Gamepad::readScript()
{
    // A line longer than this is no command; it is dropped.
    constexpr qsizetype LongestLine = 1024;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(scriptFd_, chunk, sizeof chunk)) > 0)
        scriptBuffer_.append(chunk, got);
    qsizetype end = 0;
    while ((end = scriptBuffer_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(scriptBuffer_.left(end)).trimmed();
        scriptBuffer_.remove(0, end + 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.first() == QLatin1String("pad"))
            words.removeFirst();
        if (const std::optional<QString> error = command(words))
            sys::reportError(QStringLiteral("controller script: \"%1\": %2").arg(line, *error));
        else
            poll();  // read at once
    }
    if (scriptBuffer_.size() > LongestLine) {
        sys::reportError(QStringLiteral("controller script: a line of more than %1 bytes dropped").arg(LongestLine));
        scriptBuffer_.clear();
    }
}

}  // namespace desktop
