// A controller's buttons and stick as keys: a table of input sequences (with
// the time of each, in ms) against the keys the game receives. "+Left" is a
// press, "+Left r" an auto-repeat, "-Left" a release.

#include "desktop/PadKeys.h"

#include <QKeySequence>
#include <QTest>
#include <map>

using desktop::PadButton;
using desktop::PadContext;

// Each row feeds button, stick and removal events with explicit times into a fresh PadKeys and
// compares the keys it reports with an expected list. No real clock runs: time moves by the ms
// given with each step, so repeats are exact and the tests do not wait. sequences_data() holds the
// rows, and sequences() parses each step, calls the matching PadKeys method and collects what
// arrives through onKey. The context callback supplies the meaning of the buttons, so one pad
// event can give different keys in a game, a dialog, a choice or a text field.
class TestPadKeys : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
};

namespace {

// The keyboard's repeat in these rows: after 500 ms, every 40 ms.
constexpr int Delay = 500;
// A key held from 0 repeats at 500, 540, 580 and so on; the times in the rows below are chosen
// around these.
constexpr int Interval = 40;

// The button names the steps may use. A new name must be added here before a row can use it.
const std::map<QString, PadButton> Buttons = {
    {"A", PadButton::A},
    {"B", PadButton::B},
    {"X", PadButton::X},
    {"Y", PadButton::Y},
    {"Back", PadButton::Back},
    {"Guide", PadButton::Guide},
    {"Start", PadButton::Start},
    {"LS", PadButton::LeftStick},
    {"RS", PadButton::RightStick},
    {"LB", PadButton::LeftShoulder},
    {"RB", PadButton::RightShoulder},
    {"Up", PadButton::DpadUp},
    {"Down", PadButton::DpadDown},
    {"Left", PadButton::DpadLeft},
    {"Right", PadButton::DpadRight},
};

}  // namespace

void TestPadKeys::sequences_data()
{
    QTest::addColumn<QString>("context");  // game, dialog, choice or text
    QTest::addColumn<QStringList>("steps");  // "<ms> down|up <pad> <button>", "<ms> axis <pad> x|y <value>",
        // "<ms> removed <pad>", "<ms> advance"
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("a press and a release")
        << "game" << QStringList{"0 down 0 B", "100 up 0 B"} << QStringList{"+Space", "-Space"};
    // At 499 the delay has not passed, so nothing repeats. The advance to 580 delivers the three
    // repeats due by then (500, 540 and 580) in one call, and the release at 600 stops them.
    QTest::newRow("a held direction repeats with the keyboard's delay and rate")
        << "game" << QStringList{"0 down 0 Left", "499 advance", "580 advance", "600 up 0 Left", "700 advance"}
        << QStringList{"+Left", "+Left r", "+Left r", "+Left r", "-Left"};
    // The delay counts from the later press: B at 100 first repeats at 600. Left is still held
    // after B's release at 620 but does not start repeating again by 900; it just gets its own
    // release at 950.
    QTest::newRow("the key pressed last repeats; its release ends the repeat")
        << "game"
        << QStringList{"0 down 0 Left", "100 down 0 B", "600 advance", "620 up 0 B", "900 advance", "950 up 0 Left"}
        << QStringList{"+Left", "+Space", "+Space r", "-Space", "-Left"};
    // Pressing takes more than releasing: 15000 is too little, 17000 presses, 13000 still holds
    // and 11000 releases. Positive y is Down. The last step goes from one side straight to the
    // other, so it releases Down before it presses Up.
    QTest::newRow("the stick: a dead zone, and a gap against chatter")
        << "game" << QStringList{"0 axis 0 x 15000",  "10 axis 0 x 17000", "20 axis 0 x 13000",
                                 "30 axis 0 x 15500", "40 axis 0 x 11000", "50 axis 0 x -17000",
                                 "60 axis 0 x 0",     "70 axis 0 y 20000", "80 axis 0 y -20000"}
        << QStringList{"+Right", "-Right", "+Left", "-Left", "+Down", "-Down", "+Up"};
    // The key stays down while either source holds it: the D-pad's release at 20 is silent because
    // the stick still points right, and the stick's return at 30 releases the key.
    QTest::newRow("the stick and the D-pad on one key press it once")
        << "game" << QStringList{"0 down 0 Right", "10 axis 0 x 20000", "20 up 0 Right", "30 axis 0 x 0"}
        << QStringList{"+Right", "-Right"};
    // Keys are released in the order they were pressed. Nothing repeats at 600, and the late
    // button release at 700 does not send a second "-Space".
    QTest::newRow("a controller pulled out during a drop lets go of everything")
        << "game" << QStringList{"0 down 0 B", "10 axis 0 y 30000", "20 removed 0", "600 advance", "700 up 0 B"}
        << QStringList{"+Space", "+Down", "-Space", "-Down"};
    QTest::newRow("two controllers on one key press it once, until both let go")
        << "game" << QStringList{"0 down 0 B", "10 down 1 B", "20 up 0 B", "30 up 1 B"}
        << QStringList{"+Space", "-Space"};
    // The keys come in the order of the buttons, one press and one release for each. All steps
    // share time 0, so no repeat can come between them.
    QTest::newRow("the game window's buttons")
        << "game" << QStringList{"0 down 0 A",  "0 up 0 A",       "0 down 0 X",   "0 up 0 X",       "0 down 0 Y",
                                 "0 up 0 Y",    "0 down 0 LB",    "0 up 0 LB",    "0 down 0 RB",    "0 up 0 RB",
                                 "0 down 0 RS", "0 up 0 RS",      "0 down 0 LS",  "0 up 0 LS",      "0 down 0 Back",
                                 "0 up 0 Back", "0 down 0 Start", "0 up 0 Start", "0 down 0 Guide", "0 up 0 Guide"}
        << QStringList{"+Up", "-Up", "+F6", "-F6", "+F9", "-F9",     "+F2",     "-F2",        "+F3",
                       "-F3", "+F8", "-F8", "+F5", "-F5", "+Return", "-Return", "+Backspace", "-Backspace"};
    // The stick moves the focus as the D-pad does. X has no key in a dialog, so its two steps add
    // nothing to the expected list.
    QTest::newRow("a dialog: the D-pad moves the focus, A presses, B cancels")
        << "dialog" << QStringList{"0 down 0 Down", "0 up 0 Down", "0 down 0 Left",  "0 up 0 Left", "0 axis 0 y 20000",
                                   "0 axis 0 y 0",  "0 down 0 A",  "0 up 0 A",       "0 down 0 B",  "0 up 0 B",
                                   "0 down 0 X",    "0 up 0 X",    "0 down 0 Guide", "0 up 0 Guide"}
        << QStringList{"+Tab",   "-Tab",   "+Shift+Backtab", "-Shift+Backtab", "+Tab",       "-Tab",
                       "+Space", "-Space", "+Esc",           "-Esc",           "+Backspace", "-Backspace"};
    // Down here is the arrow key and not Tab as in a dialog, while Right and Left take over Tab
    // and Shift+Backtab.
    QTest::newRow("a group of radio buttons: Up and Down choose, Left and Right leave it")
        << "choice"
        << QStringList{"0 down 0 Down", "0 up 0 Down",   "0 axis 0 y -20000", "0 axis 0 y 0", "0 down 0 Right",
                       "0 up 0 Right",  "0 down 0 Left", "0 up 0 Left",       "0 down 0 A",   "0 up 0 A"}
        << QStringList{"+Down",          "-Down",          "+Up",    "-Up",   "+Tab", "-Tab",
                       "+Shift+Backtab", "-Shift+Backtab", "+Space", "-Space"};
    QTest::newRow("a text field: A accepts its text as Enter does")
        << "text" << QStringList{"0 down 0 A", "0 up 0 A"} << QStringList{"+Return", "-Return"};
}

void TestPadKeys::sequences()
{
    QFETCH(QString, context);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, keys);
    desktop::PadKeys pad(Delay, Interval);
    // Any name other than the first three falls through to TextField, so a misspelt context in a
    // row would be tested as a text field.
    pad.context = [&] {
        return context == "game"  ? PadContext::Game
            : context == "dialog" ? PadContext::Dialog
            : context == "choice" ? PadContext::Choice
                                  : PadContext::TextField;
    };
    QStringList seen;
    pad.onKey = [&](const desktop::PadKey& key, bool pressed, bool autoRepeat) {
        // Modifiers and key are joined into one code so that QKeySequence names both, for example
        // "Shift+Backtab".
        const QString name = QKeySequence(int(key.modifiers) | key.key).toString();
        seen << (pressed ? "+" : "-") + name + (autoRepeat ? " r" : "");
    };
    // The words are split at single spaces: "10 axis 0 x 17000" gives the time 10, the pad 0, the
    // axis x and the value 17000.
    for (const QString& step : steps) {
        const QStringList w = step.split(' ');
        const qint64 ms = w[0].toLongLong();
        if (w[1] == "advance") {
            pad.advance(ms);
        } else if (w[1] == "removed") {
            pad.removed(w[2].toInt(), ms);
        } else if (w[1] == "axis") {
            pad.axis(w[2].toInt(), w[3] == "x" ? desktop::PadAxis::LeftX : desktop::PadAxis::LeftY, w[4].toInt(), ms);
        } else {
            // std::map::at throws on an unknown name; this check fails first and shows the faulty
            // step.
            QVERIFY2(Buttons.count(w[3]), qPrintable(step));
            pad.button(w[2].toInt(), Buttons.at(w[3]), w[1] == "down", ms);
        }
    }
    // Comparing the whole list also catches surplus keys and a wrong order, not just missing ones.
    QCOMPARE(seen, keys);
}

QTEST_GUILESS_MAIN(TestPadKeys)
#include "tst_padkeys.moc"
