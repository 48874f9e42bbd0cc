#include "desktop/PadKeys.h"

#include <QStringList>
#include <vector>

namespace desktop {

namespace {

constexpr int StickSource = 100;  // a stick's direction, apart from the buttons

PadKey key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return PadKey{k, modifiers};
}

}  // namespace

std::optional<PadButton> padButtonNamed(QStringView word)
{
    for (const PadButtonName& b : PadButtons)
        if (word == QLatin1String(b.word))
            return b.button;
    return std::nullopt;
}

QString padButtonWords()
{
    QStringList words;
    for (const PadButtonName& b : PadButtons)
        words << QLatin1String(b.word);
    return words.join(QStringLiteral(", "));
}

PadKey PadKeys::keyFor(PadButton button, PadContext context)
{
    // The boss key hides the game from every window; the rest depends on
    // where the keys go.
    if (button == PadButton::Guide)
        return key(Qt::Key_Backspace);
    if (button == PadButton::Back)
        return key(Qt::Key_F5);
    if (button == PadButton::Start)
        return key(Qt::Key_Return);
    if (context == PadContext::Game) {
        switch (button) {
        case PadButton::A:
        case PadButton::DpadUp:
            return key(Qt::Key_Up);
        case PadButton::B:
            return key(Qt::Key_Space);
        case PadButton::DpadDown:
            return key(Qt::Key_Down);
        case PadButton::DpadLeft:
            return key(Qt::Key_Left);
        case PadButton::DpadRight:
            return key(Qt::Key_Right);
        case PadButton::X:
            return key(Qt::Key_F6);
        case PadButton::Y:
            return key(Qt::Key_F9);
        case PadButton::LeftShoulder:
            return key(Qt::Key_F2);
        case PadButton::RightShoulder:
            return key(Qt::Key_F3);
        case PadButton::RightStick:
            return key(Qt::Key_F8);
        default:
            return {};
        }
    }
    // Within a group of radio buttons Up and Down choose, as the arrow keys
    // do; Left and Right leave the group.
    if (context == PadContext::Choice && (button == PadButton::DpadUp || button == PadButton::DpadDown))
        return key(button == PadButton::DpadUp ? Qt::Key_Up : Qt::Key_Down);
    switch (button) {
    case PadButton::DpadUp:
    case PadButton::DpadLeft:
        return key(Qt::Key_Backtab, Qt::ShiftModifier);
    case PadButton::DpadDown:
    case PadButton::DpadRight:
        return key(Qt::Key_Tab);
    case PadButton::A:
        // A text field keeps its default: A accepts it as Enter would.
        return key(context == PadContext::TextField ? Qt::Key_Return : Qt::Key_Space);
    case PadButton::B:
        return key(Qt::Key_Escape);
    default:
        return {};
    }
}

void PadKeys::button(int pad, PadButton button, bool down, qint64 nowMs)
{
    const Source source{pad, int(button)};
    if (!down) {
        release(source);
        return;
    }
    const PadKey k = keyFor(button, context ? context() : PadContext::Game);
    if (k.key)
        press(source, k, nowMs);
}

void PadKeys::axis(int pad, PadAxis axis, int value, qint64 nowMs)
{
    const auto [negative, positive] = axis == PadAxis::LeftX ? std::pair(PadButton::DpadLeft, PadButton::DpadRight)
                                                             : std::pair(PadButton::DpadUp, PadButton::DpadDown);
    // Releases first: a stick flung from one side to the other lets go of
    // the first direction before it presses the second.
    for (const bool releases : {true, false}) {
        for (const PadButton direction : {negative, positive}) {
            const int slot = pad * 4 + int(direction) - int(PadButton::DpadUp);
            const bool wasHeld = stick_[slot];
            const int threshold = wasHeld ? StickOff : StickOn;
            const bool held = direction == negative ? value < -threshold : value > threshold;
            if (held == wasHeld || held == releases)
                continue;
            stick_[slot] = held;
            stickDirection(pad, direction, held, nowMs);
        }
    }
}

void PadKeys::stickDirection(int pad, PadButton direction, bool held, qint64 nowMs)
{
    const Source source{pad, StickSource + int(direction)};
    if (!held) {
        release(source);
        return;
    }
    const PadKey k = keyFor(direction, context ? context() : PadContext::Game);
    if (k.key)
        press(source, k, nowMs);
}

void PadKeys::removed(int pad, qint64)
{
    std::vector<Source> sources;
    for (const auto& [source, k] : held_)
        if (source.first == pad)
            sources.push_back(source);
    for (const Source& source : sources)
        release(source);
    for (auto it = stick_.begin(); it != stick_.end();)
        it = it->first / 4 == pad ? stick_.erase(it) : std::next(it);
}

void PadKeys::press(const Source& source, PadKey k, qint64 nowMs)
{
    if (held_.count(source))
        return;
    bool heldElsewhere = false;
    for (const auto& [other, otherKey] : held_)
        heldElsewhere = heldElsewhere || otherKey == k;
    held_[source] = k;
    if (heldElsewhere)
        return;  // two controls on one key press it once
    if (onKey)
        onKey(k, true, false);
    // As on a keyboard, the key pressed last is the one that repeats.
    repeating_ = true;
    repeatKey_ = k;
    nextRepeatMs_ = nowMs + delayMs_;
}

void PadKeys::release(const Source& source)
{
    const auto it = held_.find(source);
    if (it == held_.end())
        return;
    const PadKey k = it->second;
    held_.erase(it);
    for (const auto& [other, otherKey] : held_)
        if (otherKey == k)
            return;  // still held by another control
    if (repeating_ && repeatKey_ == k)
        repeating_ = false;
    if (onKey)
        onKey(k, false, false);
}

void PadKeys::advance(qint64 nowMs)
{
    while (repeating_ && nowMs >= nextRepeatMs_) {
        nextRepeatMs_ += intervalMs_;
        if (onKey)
            onKey(repeatKey_, true, true);
    }
}

}  // namespace desktop
