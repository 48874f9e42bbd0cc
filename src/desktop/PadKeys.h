#pragma once

// A game controller's buttons and sticks as the keys they stand for. A
// controller plays through the same key handling as the keyboard: each
// button or direction presses a key, a held one repeats it with the
// keyboard's delay and rate, and letting go (or pulling the controller out)
// releases it. This is the mapping alone, with time passed in; the controller
// library's events come in through Gamepad.
//
// The mapping, the same on every controller the library knows:
//
//   control                    game window          a dialog or box
//   D-pad, left stick          arrow keys           Up/Left: Shift+Tab, Down/Right: Tab;
//                                                   in a group of radio buttons Up and Down
//                                                   move the choice (the arrow keys)
//   A                          Up (turn)            Space (press, toggle); Enter in a text field
//   B                          Space (drop)         Escape (a dialog's Cancel, or its close box)
//   Start                      Enter                Enter
//   Back                       F5 (pause)           F5
//   X                          F6 (TOP10 table)     -
//   Y                          F9 (music)           -
//   left, right shoulder       F2 (save), F3 (load) -
//   right stick click          F8 (effects)         -
//   Guide                      boss key             boss key

#include <QString>
#include <QStringView>
#include <Qt>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace desktop {

// A controller's buttons, numbered as the controller library numbers them
// (Gamepad.cpp checks that they agree).
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};

// Every button with the word that names it in scripts and messages.
struct PadButtonName {
    PadButton button;
    const char* word;
};
inline constexpr std::array<PadButtonName, 15> PadButtons{{
    {PadButton::A, "a"},
    {PadButton::B, "b"},
    {PadButton::X, "x"},
    {PadButton::Y, "y"},
    {PadButton::Back, "back"},
    {PadButton::Guide, "guide"},
    {PadButton::Start, "start"},
    {PadButton::LeftStick, "leftstick"},
    {PadButton::RightStick, "rightstick"},
    {PadButton::LeftShoulder, "leftshoulder"},
    {PadButton::RightShoulder, "rightshoulder"},
    {PadButton::DpadUp, "up"},
    {PadButton::DpadDown, "down"},
    {PadButton::DpadLeft, "left"},
    {PadButton::DpadRight, "right"},
}};
// The button a word names, if any.
std::optional<PadButton> padButtonNamed(QStringView word);
// The words, in the table's order, separated by ", ".
QString padButtonWords();

enum class PadAxis { LeftX, LeftY };

// Where the keys go: the game window, a dialog, a text field in a dialog, or
// a group of radio buttons in a dialog.
enum class PadContext { Game, Dialog, TextField, Choice };

// A key as the keyboard would give it. Key_Backspace stands for the boss key.
struct PadKey {
    int key = 0;  // Qt::Key
    Qt::KeyboardModifiers modifiers;
    bool operator==(const PadKey& other) const = default;
};

class PadKeys {
public:
    // A stick counts as a direction past StickOn, and stops counting below
    // StickOff: the gap keeps a stick held near the edge from chattering.
    static constexpr int StickOn = 16000;
    static constexpr int StickOff = 12000;

    // The keyboard's repeat: the first repeat after delayMs, then one every
    // intervalMs.
    PadKeys(int delayMs, int intervalMs) : delayMs_(delayMs), intervalMs_(intervalMs) {}
    // The keyboard's repeat changed; a key held now repeats at the new rate
    // from its next repeat on.
    void setRepeat(int delayMs, int intervalMs)
    {
        delayMs_ = delayMs;
        intervalMs_ = intervalMs;
    }

    // Receives every key: pressed (autoRepeat set for repeats) or released.
    std::function<void(const PadKey& key, bool pressed, bool autoRepeat)> onKey;
    // Tells where keys go now; asked at each press.
    std::function<PadContext()> context;

    void button(int pad, PadButton button, bool down, qint64 nowMs);
    // value from -32768 to 32767, as the library gives it.
    void axis(int pad, PadAxis axis, int value, qint64 nowMs);
    // The controller was pulled out: whatever it held is released.
    void removed(int pad, qint64 nowMs);
    // Gives the repeats due by nowMs.
    void advance(qint64 nowMs);
    // When the next repeat is due (0: none held).
    qint64 nextRepeatMs() const { return repeating_ ? nextRepeatMs_ : 0; }

    // The key a control stands for in a context (key 0: none).
    static PadKey keyFor(PadButton button, PadContext context);

private:
    // A control held down: a button, or a stick's direction.
    using Source = std::pair<int, int>;  // pad, control (PadButton, or 100 + stick direction)
    void press(const Source& source, PadKey key, qint64 nowMs);
    void release(const Source& source);
    void stickDirection(int pad, PadButton direction, bool held, qint64 nowMs);

    int delayMs_;
    int intervalMs_;
    std::map<Source, PadKey> held_;  // what each held control pressed
    std::map<int, bool> stick_;  // pad * 4 + direction: counted as held
    bool repeating_ = false;
    PadKey repeatKey_;
    qint64 nextRepeatMs_ = 0;
};

}  // namespace desktop
