// Controllers through SDL, with SDL's virtual controllers standing in for
// real ones: a dialog driven to its answer, a controller plugged in and
// pulled out while it holds a key.

#include "desktop/Gamepad.h"

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <SDL.h>

class TestGamepad : public QObject {
    Q_OBJECT
private slots:
    void aDialogAnsweredFromTheController();
    void pulledOutWhileHeld();
};

namespace {

// A virtual controller with every button and axis SDL's controllers have.
class VirtualPad {
public:
    VirtualPad()
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    }
    ~VirtualPad() { pullOut(); }
    bool attached() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void pullOut()
    {
        if (!joystick_)
            return;
        const int id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
    }

private:
    SDL_Joystick* joystick_ = nullptr;
};

// A press and a release, each read by the gamepad and delivered.
void tap(desktop::Gamepad& gamepad, VirtualPad& pad, SDL_GameControllerButton b)
{
    pad.button(b, true);
    gamepad.poll();
    QCoreApplication::processEvents();
    pad.button(b, false);
    gamepad.poll();
    QCoreApplication::processEvents();
}

class KeyRecorder : public QWidget {
public:
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys << "+" + QKeySequence(e->key()).toString(); }
    void keyReleaseEvent(QKeyEvent* e) override { keys << "-" + QKeySequence(e->key()).toString(); }
};

}  // namespace

void TestGamepad::aDialogAnsweredFromTheController()
{
    desktop::Gamepad gamepad;
    QVERIFY(gamepad.start());
    QCOMPARE(gamepad.controllers(), 0);
    QDialog dialog;
    auto* box = new QCheckBox(QStringLiteral("Drop while keypressed"), &dialog);
    auto* ok = new QPushButton(QStringLiteral("Play"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(box);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();

    VirtualPad pad;
    QVERIFY2(pad.attached(), SDL_GetError());
    gamepad.poll();
    QCOMPARE(gamepad.controllers(), 1);
    tap(gamepad, pad, SDL_CONTROLLER_BUTTON_A);  // toggles the focused check box
    QVERIFY(box->isChecked());
    tap(gamepad, pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the focus moves on
    QCOMPARE(QApplication::focusWidget(), ok);
    tap(gamepad, pad, SDL_CONTROLLER_BUTTON_A);  // presses it
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    tap(gamepad, pad, SDL_CONTROLLER_BUTTON_B);  // B cancels: Escape
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestGamepad::pulledOutWhileHeld()
{
    desktop::Gamepad gamepad;
    QVERIFY(gamepad.start());
    KeyRecorder window;
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.setFocus();

    VirtualPad pad;
    QVERIFY2(pad.attached(), SDL_GetError());
    gamepad.poll();
    QCOMPARE(gamepad.controllers(), 1);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    gamepad.poll();
    QCoreApplication::processEvents();
    QCOMPARE(window.keys, QStringList{"+Tab"});  // a window that is not the game's: a dialog's keys
    pad.pullOut();  // in the middle of the held direction
    gamepad.poll();
    QCoreApplication::processEvents();
    QCOMPARE(gamepad.controllers(), 0);
    QCOMPARE(window.keys, (QStringList{"+Tab", "-Tab"}));
}

QTEST_MAIN(TestGamepad)
#include "tst_gamepad.moc"
