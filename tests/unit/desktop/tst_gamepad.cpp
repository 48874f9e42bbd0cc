// Controllers through SDL, with SDL's virtual controllers (Gamepad's
// connectVirtual) standing in for real ones: a dialog driven to its answer, a controller plugged in and
// pulled out while it holds a key.

#include "desktop/Gamepad.h"

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

class TestGamepad : public QObject {
    Q_OBJECT
private slots:
    void aDialogAnsweredFromTheController();
    void pulledOutWhileHeld();
};

namespace {

// A press and a release, each read by the gamepad and delivered.
void tap(desktop::Gamepad& gamepad, int pad, desktop::PadButton button)
{
    QVERIFY(gamepad.setVirtualButton(pad, button, true));
    gamepad.poll();
    QCoreApplication::processEvents();
    QVERIFY(gamepad.setVirtualButton(pad, button, false));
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

    const int pad = gamepad.connectVirtual();
    QVERIFY(pad >= 0);
    gamepad.poll();
    QCOMPARE(gamepad.controllers(), 1);
    tap(gamepad, pad, desktop::PadButton::A);  // toggles the focused check box
    QVERIFY(box->isChecked());
    tap(gamepad, pad, desktop::PadButton::DpadDown);  // the focus moves on
    QCOMPARE(QApplication::focusWidget(), ok);
    tap(gamepad, pad, desktop::PadButton::A);  // presses it
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    tap(gamepad, pad, desktop::PadButton::B);  // B cancels: Escape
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

    const int pad = gamepad.connectVirtual();
    QVERIFY(pad >= 0);
    gamepad.poll();
    QCOMPARE(gamepad.controllers(), 1);
    QVERIFY(gamepad.setVirtualButton(pad, desktop::PadButton::DpadDown, true));
    gamepad.poll();
    QCoreApplication::processEvents();
    QCOMPARE(window.keys, QStringList{"+Tab"});  // a window that is not the game's: a dialog's keys
    QVERIFY(gamepad.disconnectVirtual(pad));  // in the middle of the held direction
    gamepad.poll();
    QCoreApplication::processEvents();
    QCOMPARE(gamepad.controllers(), 0);
    QCOMPARE(window.keys, (QStringList{"+Tab", "-Tab"}));
}

QTEST_MAIN(TestGamepad)
#include "tst_gamepad.moc"
