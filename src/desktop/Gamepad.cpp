#include "desktop/Gamepad.h"

#include "core/system/Report.h"
#include "desktop/Application.h"
#include "desktop/Form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <SDL.h>
#include <algorithm>
#include <optional>

namespace desktop {

namespace {

// X11's usual keyboard repeat: after 500 ms, 30 a second.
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

// The window whose keys these are: the active one while it is shown, else the
// game window.
QWidget* keyWindow()
{
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    return Application::instance() ? Application::instance()->mainForm() : nullptr;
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
        return qobject_cast<QLineEdit*>(QApplication::focusWidget()) ? PadContext::TextField : PadContext::Dialog;
    };
}

Gamepad::~Gamepad()
{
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
        for (int i = 0; i < count; ++i) {
            const SDL_Event& e = events[i];
            switch (e.type) {
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which)) {
                    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
                    if (open_.count(id))
                        SDL_GameControllerClose(controller);  // told twice
                    else
                        open_[id] = controller;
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
    keys_.advance(nowMs());
    const int interval = open_.empty() ? IdleMs : ActiveMs;
    if (timer_.interval() != interval)
        timer_.setInterval(interval);
}

void Gamepad::post(const PadKey& key, bool pressed, bool autoRepeat)
{
    QWidget* window = keyWindow();
    if (!window)
        return;
    // The boss key goes to the window itself, so that no edit field takes it
    // as a Backspace to edit with; other keys to the focused control.
    QWidget* target = window;
    if (key.key != Qt::Key_Backspace && QApplication::focusWidget() && QApplication::focusWidget()->window() == window)
        target = QApplication::focusWidget();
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

}  // namespace desktop
