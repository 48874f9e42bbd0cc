// Controllers through SDL, with SDL's virtual controllers (PadScript)
// standing in for real ones: a dialog driven to its answer, keys read in one
// go delivered to the window that has the keyboard as each is delivered, a
// controller plugged in and pulled out while it holds a key, two controllers
// (two SDL devices) at once, a script's commands, and a script read from a
// named pipe. What each control stands for is PadKeys' table (tst_padkeys).

#include "CaughtStderr.h"
#include "desktop/Gamepad.h"
#include "desktop/PadScript.h"

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestGamepad : public QObject {
    Q_OBJECT
private slots:
    void aDialogAnsweredFromTheController();
    void keysGoWhereTheKeyboardIsWhenDelivered();
    void controllersComeAndGo();
    void anEmptyFieldTakesItsDefault();
    void scriptCommands();
    void scriptFromANamedPipe();
    void aPipeMadeAnew();
};

namespace {

// A gamepad with the script's virtual controllers.
struct Pads {
    desktop::Gamepad gamepad;
    desktop::PadScript script{gamepad};
};

// A press and a release, each read by the gamepad and delivered.
void tap(Pads& pads, int pad, desktop::PadButton button)
{
    QVERIFY(pads.script.setVirtualButton(pad, button, true));
    pads.gamepad.poll();
    QCoreApplication::processEvents();
    QVERIFY(pads.script.setVirtualButton(pad, button, false));
    pads.gamepad.poll();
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
    Pads pads;
    desktop::Gamepad& gamepad = pads.gamepad;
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

    const int pad = pads.script.connectVirtual();
    QVERIFY(pad >= 0);
    gamepad.poll();
    QCOMPARE(gamepad.controllers(), 1);
    tap(pads, pad, desktop::PadButton::A);  // toggles the focused check box
    QVERIFY(box->isChecked());
    tap(pads, pad, desktop::PadButton::DpadDown);  // the focus moves on
    QCOMPARE(QApplication::focusWidget(), ok);
    tap(pads, pad, desktop::PadButton::A);  // presses it
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    tap(pads, pad, desktop::PadButton::B);  // B cancels: Escape
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// Controllers as SDL devices: two virtual ones are counted, and one pulled
// out while it holds a direction takes its hold with it (what the keys do
// with two controllers or a pull-out is tst_padkeys' table).
void TestGamepad::controllersComeAndGo()
{
    Pads pads;
    desktop::Gamepad& gamepad = pads.gamepad;
    QVERIFY(gamepad.start());
    KeyRecorder window;
    QVERIFY(window.showFocused());

    const int first = pads.script.connectVirtual();
    const int second = pads.script.connectVirtual();
    QVERIFY(first >= 0 && second >= 0 && first != second);
    gamepad.poll();
    QCOMPARE(gamepad.controllers(), 2);
    QVERIFY(pads.script.setVirtualButton(first, desktop::PadButton::DpadDown, true));
    gamepad.poll();
    QCoreApplication::processEvents();
    QCOMPARE(window.keys, QStringList{"+Tab"});  // a window that is not the game's: a dialog's keys
    QVERIFY(pads.script.disconnectVirtual(first));  // in the middle of the held direction
    gamepad.poll();
    QCoreApplication::processEvents();
    QCOMPARE(gamepad.controllers(), 1);
    QCOMPARE(window.keys, (QStringList{"+Tab", "-Tab"}));
    QVERIFY(pads.script.disconnectVirtual(second));
    gamepad.poll();
    QCOMPARE(gamepad.controllers(), 0);
}

void TestGamepad::anEmptyFieldTakesItsDefault()
{
    Pads pads;
    desktop::Gamepad& gamepad = pads.gamepad;
    QVERIFY(gamepad.start());
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    QObject::connect(field, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    field->setProperty(desktop::Gamepad::ControllerDefault, QStringLiteral("Pat"));
    const int pad = pads.script.connectVirtual();
    QVERIFY(pad >= 0);
    gamepad.poll();
    for (const QString& typed : {QString(), QStringLiteral("Kim")}) {
        field->setText(typed);
        field->setFocus();
        dialog.open();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        tap(pads, pad, desktop::PadButton::A);  // Enter in a text field
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(field->text(), typed.isEmpty() ? QStringLiteral("Pat") : typed);
    }
}

void TestGamepad::scriptCommands()
{
    Pads pads;
    desktop::Gamepad& gamepad = pads.gamepad;
    QVERIFY(gamepad.start());
    const auto run = [&pads](const char* line) {
        return pads.script.command(QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts));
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
        {"press 2 z",
         "unknown button \"z\" (a, b, x, y, back, guide, start, leftstick, rightstick, leftshoulder, "
         "rightshoulder, up, down, left, right)"},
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

namespace {

// Writes to a named pipe as one writer, as a script's echo does.
void writeTo(const QByteArray& fifo, const QByteArray& text)
{
    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
    ::close(fd);
}

}  // namespace

void TestGamepad::scriptFromANamedPipe()
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pad")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    Pads pads;
    QVERIFY(!pads.script.listen(dir.path()));  // a folder is no pipe
    QVERIFY(!pads.script.listen(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(pads.script.listen(QFile::decodeName(fifo)));

    KeyRecorder window;
    QVERIFY(window.showFocused());

    // Two writers one after the other, as a script's separate echo commands
    // are; a bad line between is reported and skipped; a line may come in
    // parts.
    fixtures::CaughtStderr caught;
    writeTo(fifo, "pad connect 0\n# a comment\nfly 0\npress 0 ri");
    writeTo(fifo, "ght\n");
    QTRY_COMPARE(window.keys, QStringList{"+Tab"});
    QCOMPARE(pads.gamepad.controllers(), 1);
    // Endless bytes with no newline: one line on standard error, however
    // long they go on; the first newline ends the dropped line.
    for (int i = 0; i < 64; ++i)
        writeTo(fifo, QByteArray(1000, 'x'));
    writeTo(fifo, "xxx\nrelease 0 right\ndisconnect 0\n");
    QTRY_COMPARE(window.keys, (QStringList{"+Tab", "-Tab"}));
    QTRY_COMPARE(pads.gamepad.controllers(), 0);
    const QStringList lines = caught.lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(QLatin1String("\"fly 0\"")), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QLatin1String("a line of more than 1024 bytes dropped")), qPrintable(lines[1]));
}

// A pipe removed and made again under the same name is read in its place,
// and a pipe removed for good is said once.
void TestGamepad::aPipeMadeAnew()
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pad")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    Pads pads;
    QVERIFY(pads.script.listen(QFile::decodeName(fifo)));
    KeyRecorder window;
    QVERIFY(window.showFocused());
    fixtures::CaughtStderr caught;
    QCOMPARE(::unlink(fifo.constData()), 0);
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // The new pipe has a reader once the game has seen it: the writer waits
    // for that, as a script's would.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            return fd >= 0;
        }(),
        10000);
    writeTo(fifo, "connect 0\npress 0 down\nrelease 0 down\ndisconnect 0\n");
    QTRY_COMPARE(window.keys, (QStringList{"+Tab", "-Tab"}));
    QCOMPARE(::unlink(fifo.constData()), 0);
    QTest::qWait(200);  // nothing comes of it but one line
    QCOMPARE(::mkfifo(dir.filePath(QStringLiteral("other")).toLocal8Bit().constData(), 0600), 0);
    QTRY_COMPARE(caught.lines().size(), 1);
}

// Presses read in one go, the first of which opens a modal dialog: the rest
// reach the dialog, which has the keyboard when they are delivered, as typed
// ahead keys would, not the window that had it when they were read.
void TestGamepad::keysGoWhereTheKeyboardIsWhenDelivered()
{
    Pads pads;
    QVERIFY(pads.gamepad.start());
    // A window that opens a dialog at each Enter; the dialog closes at the
    // first Enter it takes itself.
    class Opener : public KeyRecorder {
    public:
        QStringList seenInDialog;

    protected:
        void keyPressEvent(QKeyEvent* e) override
        {
            KeyRecorder::keyPressEvent(e);
            QDialog dialog(this);
            class Closer : public KeyRecorder {
            public:
                QDialog* dialog = nullptr;

            protected:
                void keyPressEvent(QKeyEvent* e) override
                {
                    KeyRecorder::keyPressEvent(e);
                    dialog->accept();
                }
            } inside;
            inside.setParent(&dialog);
            inside.dialog = &dialog;
            inside.setFocusPolicy(Qt::StrongFocus);
            inside.setFocus();
            dialog.exec();
            seenInDialog += inside.keys;
        }
    };
    Opener window;
    QVERIFY(window.showFocused());
    const int pad = pads.script.connectVirtual();
    QVERIFY(pad >= 0);
    pads.gamepad.poll();
    // Two presses of Start (Enter), both read before any is delivered.
    for (int i = 0; i < 2; ++i)
        for (const bool down : {true, false}) {
            QVERIFY(pads.script.setVirtualButton(pad, desktop::PadButton::Start, down));
            pads.gamepad.poll();
        }
    QTRY_VERIFY(window.seenInDialog.contains(QStringLiteral("+Return")));
    QCOMPARE(window.keys.first(), QStringLiteral("+Return"));
    QCOMPARE(window.keys.count(QStringLiteral("+Return")), 1);  // one dialog, not two
    QCOMPARE(window.seenInDialog.mid(0, 2), (QStringList{"-Return", "+Return"}));
}

QTEST_MAIN(TestGamepad)
#include "tst_gamepad.moc"
