// Controllers through SDL, with SDL's virtual controllers (Gamepad's
// connectVirtual) standing in for real ones: a dialog driven to its answer, a controller plugged in and
// pulled out while it holds a key, two controllers at once, a script's commands, and a script read
// from a named pipe.

#include "desktop/Gamepad.h"

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestGamepad : public QObject {
    Q_OBJECT
private slots:
    void aDialogAnsweredFromTheController();
    void pulledOutWhileHeld();
    void twoControllersShareAKey();
    void anEmptyFieldTakesItsDefault();
    void scriptCommands();
    void scriptFromANamedPipe();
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

    // Shown, active, with the keyboard's focus.
    bool showFocused()
    {
        setFocusPolicy(Qt::StrongFocus);
        show();
        activateWindow();
        if (!QTest::qWaitForWindowActive(this))
            return false;
        setFocus();
        return true;
    }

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
    QVERIFY(window.showFocused());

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

// Two controllers at once, each its own SDL device: both are counted, a key
// both hold is pressed once and released when the last lets go, and the last
// one pulled out takes its hold with it.
void TestGamepad::twoControllersShareAKey()
{
    desktop::Gamepad gamepad;
    QVERIFY(gamepad.start());
    KeyRecorder window;
    QVERIFY(window.showFocused());
    const auto step = [&](int pad, desktop::PadButton button, bool down) {
        QVERIFY(gamepad.setVirtualButton(pad, button, down));
        gamepad.poll();
        QCoreApplication::processEvents();
    };

    const int first = gamepad.connectVirtual();
    const int second = gamepad.connectVirtual();
    QVERIFY(first >= 0 && second >= 0 && first != second);
    gamepad.poll();
    QCOMPARE(gamepad.controllers(), 2);
    step(first, desktop::PadButton::DpadDown, true);
    step(second, desktop::PadButton::DpadDown, true);
    QCOMPARE(window.keys, QStringList{"+Tab"});
    step(first, desktop::PadButton::DpadDown, false);
    QCOMPARE(window.keys, QStringList{"+Tab"});  // the second still holds it
    step(first, desktop::PadButton::A, true);  // the first goes on by itself
    step(first, desktop::PadButton::A, false);
    QCOMPARE(window.keys, (QStringList{"+Tab", "+Space", "-Space"}));
    QVERIFY(gamepad.disconnectVirtual(second));
    gamepad.poll();
    QCoreApplication::processEvents();
    QCOMPARE(gamepad.controllers(), 1);
    QCOMPARE(window.keys, (QStringList{"+Tab", "+Space", "-Space", "-Tab"}));
    QVERIFY(gamepad.disconnectVirtual(first));
    gamepad.poll();
    QCOMPARE(gamepad.controllers(), 0);
}

void TestGamepad::anEmptyFieldTakesItsDefault()
{
    desktop::Gamepad gamepad;
    QVERIFY(gamepad.start());
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    QObject::connect(field, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    field->setProperty(desktop::Gamepad::ControllerDefault, QStringLiteral("Pat"));
    const int pad = gamepad.connectVirtual();
    QVERIFY(pad >= 0);
    gamepad.poll();
    for (const QString& typed : {QString(), QStringLiteral("Kim")}) {
        field->setText(typed);
        field->setFocus();
        dialog.open();  // modal, and not made active: the controller still reaches it
        tap(gamepad, pad, desktop::PadButton::A);  // Enter in a text field
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(field->text(), typed.isEmpty() ? QStringLiteral("Pat") : typed);
    }
}

void TestGamepad::scriptCommands()
{
    desktop::Gamepad gamepad;
    QVERIFY(gamepad.start());
    const auto run = [&gamepad](const char* line) {
        return gamepad.command(QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    };
    struct Row {
        const char* line;
        const char* error;  // a part of the error, or nullptr: taken
    };
    const Row rows[] = {
        {"press 2 a", "controller 2 is not connected"},
        {"connect 2", nullptr},
        {"connect 2", "connected already"},
        {"connect 16", "usage"},
        {"connect x", "usage"},
        {"press 2 z", "unknown button \"z\""},
        {"press 2", "usage"},
        {"axis 2 z 100", "usage"},
        {"axis 2 x 40000", "-32768 to 32767"},
        {"axis 2 y -32768", nullptr},
        {"press 2 leftshoulder", nullptr},
        {"release 2 leftshoulder", nullptr},
        {"jump 2", "usage"},
        {"disconnect 2", nullptr},
        {"disconnect 2", "not connected"},
    };
    for (const Row& row : rows) {
        const std::optional<QString> error = run(row.line);
        if (!row.error)
            QVERIFY2(!error, qPrintable(QStringLiteral("%1: %2").arg(row.line, error.value_or(QString()))));
        else
            QVERIFY2(error && error->contains(QLatin1String(row.error)),
                     qPrintable(QStringLiteral("%1: %2").arg(row.line, error.value_or(QStringLiteral("taken")))));
    }
    gamepad.poll();
    QCOMPARE(gamepad.controllers(), 0);
}

void TestGamepad::scriptFromANamedPipe()
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pad")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    desktop::Gamepad gamepad;
    QVERIFY(!gamepad.listen(dir.path()));  // a folder is no pipe
    QVERIFY(!gamepad.listen(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(gamepad.listen(QFile::decodeName(fifo)));

    KeyRecorder window;
    QVERIFY(window.showFocused());

    // Two writers one after the other, as a script's separate echo commands
    // are; a bad line between is reported and skipped; a line may come in
    // parts.
    const auto write = [&fifo](const QByteArray& text) {
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
        ::close(fd);
    };
    write("pad connect 0\n# a comment\nfly 0\npress 0 ri");
    write("ght\n");
    QTRY_COMPARE(window.keys, QStringList{"+Tab"});
    QCOMPARE(gamepad.controllers(), 1);
    write("release 0 right\ndisconnect 0\n");
    QTRY_COMPARE(window.keys, (QStringList{"+Tab", "-Tab"}));
    QTRY_COMPARE(gamepad.controllers(), 0);
}

QTEST_MAIN(TestGamepad)
#include "tst_gamepad.moc"
