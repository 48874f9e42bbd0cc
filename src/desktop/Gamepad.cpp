#include "desktop/Gamepad.h"

#include "core/system/Clock.h"
#include "core/system/Guarded.h"
#include "core/system/Report.h"
#include "desktop/Form.h"
#include "desktop/X11.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <SDL.h>
#include <optional>

namespace desktop {

namespace {

// X11's usual keyboard repeat, until the X server tells its own: after 500 ms,
// 30 a second.
constexpr int RepeatDelayMs = 500;
constexpr int RepeatIntervalMs = 33;

// PadButton numbers the buttons as SDL does.
static_assert(int(PadButton::A) == SDL_CONTROLLER_BUTTON_A && int(PadButton::B) == SDL_CONTROLLER_BUTTON_B &&
              int(PadButton::X) == SDL_CONTROLLER_BUTTON_X && int(PadButton::Y) == SDL_CONTROLLER_BUTTON_Y &&
              int(PadButton::Back) == SDL_CONTROLLER_BUTTON_BACK &&
              int(PadButton::Guide) == SDL_CONTROLLER_BUTTON_GUIDE &&
              int(PadButton::Start) == SDL_CONTROLLER_BUTTON_START &&
              int(PadButton::LeftStick) == SDL_CONTROLLER_BUTTON_LEFTSTICK &&
              int(PadButton::RightStick) == SDL_CONTROLLER_BUTTON_RIGHTSTICK &&
              int(PadButton::LeftShoulder) == SDL_CONTROLLER_BUTTON_LEFTSHOULDER &&
              int(PadButton::RightShoulder) == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER &&
              int(PadButton::DpadUp) == SDL_CONTROLLER_BUTTON_DPAD_UP &&
              int(PadButton::DpadDown) == SDL_CONTROLLER_BUTTON_DPAD_DOWN &&
              int(PadButton::DpadLeft) == SDL_CONTROLLER_BUTTON_DPAD_LEFT &&
              int(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

std::optional<PadButton> padButton(int sdlButton)
{
    if (sdlButton < int(PadButton::A) || sdlButton > int(PadButton::DpadRight))
        return std::nullopt;
    return PadButton(sdlButton);
}

// A key read from a controller, on its way to the window that has the
// keyboard when it is delivered.
class PadKeyEvent : public QEvent {
public:
    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }
    PadKeyEvent(const PadKey& key, bool pressed, bool autoRepeat)
        : QEvent(type()), key(key), pressed(pressed), autoRepeat(autoRepeat)
    {
    }
    PadKey key;
    bool pressed;
    bool autoRepeat;
};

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

}  // namespace

Gamepad::Gamepad(QObject* parent) : QObject(parent), keys_(RepeatDelayMs, RepeatIntervalMs)
{
    timer_.callOnTimeout(this, [this] { poll(); });
    keys_.onKey = [this](const PadKey& key, bool pressed, bool autoRepeat) { post(key, pressed, autoRepeat); };
    keys_.context = [this] { return context(); };
}

Gamepad::~Gamepad()
{
    if (!started_)
        return;
    for (const auto& [id, controller] : open_)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
    sys::MutexLock lock(sys::sdlStartLock());
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

QWidget* Gamepad::currentKeyWindow() const
{
    if (keyWindow)
        return keyWindow();
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    return nullptr;
}

// Where the keys of a press go, asked as it is read: the game window, a text
// field or a group of radio buttons in a dialog, or the rest of a dialog.
PadContext Gamepad::context() const
{
    QWidget* window = currentKeyWindow();
    if (!window || (gameWindow && window == gameWindow()))
        return PadContext::Game;
    QWidget* focus = focusIn(window);
    if (qobject_cast<QLineEdit*>(focus))
        return PadContext::TextField;
    if (auto* radio = qobject_cast<QRadioButton*>(focus); radio && radio->autoExclusive())
        return PadContext::Choice;
    return PadContext::Dialog;
}

bool Gamepad::start()
{
    if (started_)
        return true;
    sys::MutexLock lock(sys::sdlStartLock());
    return startLocked();
}

void Gamepad::startSoon()
{
    if (started_)
        return;
    // SDL's sound may be starting on the device's thread, which a sound
    // server that does not answer can hold for a while: the UI thread does
    // not wait for it, and looks again a moment later.
    if (!sys::sdlStartLock().try_lock()) {
        QTimer::singleShot(TryAgainMs, this, [this] { startSoon(); });
        return;
    }
    startLocked();
    sys::sdlStartLock().unlock();
}

bool Gamepad::startLocked()
{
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
        lastUseMs_ = sys::monotonicMs();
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
                    keys_.removed(it->first, sys::monotonicMs());
                    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                    open_.erase(it);
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const std::optional<PadButton> button = padButton(e.cbutton.button))
                    keys_.button(e.cbutton.which, *button, e.type == SDL_CONTROLLERBUTTONDOWN, sys::monotonicMs());
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                    keys_.axis(e.caxis.which,
                               e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? PadAxis::LeftX : PadAxis::LeftY,
                               e.caxis.value, sys::monotonicMs());
                break;
            default:
                break;
            }
        }
    }
    // Nothing else is read from SDL's queue: whatever else it holds goes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const qint64 now = sys::monotonicMs();
    keys_.advance(now);
    int interval = IdleMs;
    if (!open_.empty())
        interval = keys_.nextRepeatMs() != 0 || now - lastUseMs_ < RestAfterMs ? ActiveMs : RestMs;
    if (timer_.interval() != interval)
        timer_.setInterval(interval);
}

void Gamepad::post(const PadKey& key, bool pressed, bool autoRepeat)
{
    QCoreApplication::postEvent(this, new PadKeyEvent(key, pressed, autoRepeat));
}

bool Gamepad::event(QEvent* event)
{
    if (event->type() != PadKeyEvent::type())
        return QObject::event(event);
    const auto* e = static_cast<PadKeyEvent*>(event);
    deliver(e->key, e->pressed, e->autoRepeat);
    return true;
}

void Gamepad::deliver(const PadKey& key, bool pressed, bool autoRepeat)
{
    // The boss key (Guide) hides the game, and brings it back: a controller
    // has no task bar to click. It is the one key a hidden game, or one
    // behind another program, takes.
    if (key.key == Qt::Key_Backspace) {
        if (pressed && !autoRepeat && bossKey)
            bossKey();
        return;
    }
    QWidget* window = currentKeyWindow();
    if (!window)
        return;
    // B in one of the game's own dialogs answers it as its Cancel button (or
    // its close box) would; message boxes and file dialogs take Escape.
    if (key.key == Qt::Key_Escape) {
        if (auto* form = qobject_cast<Form*>(window)) {
            if (pressed && !autoRepeat)
                form->cancel();
            return;
        }
    }
    QWidget* target = focusIn(window);
    if (!target)
        target = window;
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
    QKeyEvent keyEvent(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key.key, key.modifiers, text, autoRepeat);
    QCoreApplication::sendEvent(target, &keyEvent);
}

}  // namespace desktop
