#pragma once

// The places where tests and the headless driver stand in for the player, the
// desktop and the disk. Each layer declares its own set of seams beside the
// code that consults them (this file: the disk and the program's end;
// desktop/Seams.h: windows, boxes, file dialogs and timers; audio/Seams.h: the
// players), and all of them share the mechanism below. The program installs
// none: an empty member means the real thing. A ScopedSeamSet installs a set
// for as long as it lives and then puts the previous set back, so that a test
// can change one member on top of the driver's:
// `sys::Seams s = sys::seams(); s.fileFault = ...; sys::ScopedSeams scope(s);`.

#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace sys {

// The set of type Set in force; one per program, whatever library asks.
template <class Set>
Set& seamSlot()
{
    static Set installed;
    return installed;
}

template <class Set>
class ScopedSeamSet {
public:
    explicit ScopedSeamSet(Set installed) : previous_(std::exchange(seamSlot<Set>(), std::move(installed))) {}
    ~ScopedSeamSet() { seamSlot<Set>() = std::move(previous_); }
    ScopedSeamSet(const ScopedSeamSet&) = delete;
    ScopedSeamSet& operator=(const ScopedSeamSet&) = delete;

private:
    Set previous_;
};

enum class FileOp;

struct Seams {
    // Returns an error text to make a file operation fail, or nothing to let it
    // run (the tests run as root, where permissions cannot provoke failures).
    std::function<std::optional<QString>(FileOp, const QString& fileName)> fileFault;
    // Runs instead of the program's handler when the program must end at once;
    // tests throw from it to watch the ending without dying.
    std::function<void(const QString& caption, const QString& text, bool beep)> programEnd;
};

// The seams of the disk and the program's end in force.
inline const Seams& seams()
{
    return seamSlot<Seams>();
}

using ScopedSeams = ScopedSeamSet<Seams>;

}  // namespace sys
