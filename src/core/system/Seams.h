#pragma once

// The places where tests and the headless driver stand in for the player, the
// desktop and the disk, in one struct. The program installs none: an empty
// member means the real thing. A ScopedSeams installs a set for as long as it
// lives and then puts the previous set back, so that a test can change one
// member on top of the driver's: `Seams s = seams(); s.fileFault = ...;`.

#include <QString>
#include <functional>
#include <optional>

namespace desktop {
class Form;
struct OpenDialog;
struct MessageBoxInfo;
enum class MsgResult;
}
namespace audio {
class MediaPlayer;
}

namespace sys {

enum class FileOp;

struct Seams {
    // Returns an error text to make a file operation fail, or nothing to let it
    // run (the tests run as root, where permissions cannot provoke failures).
    std::function<std::optional<QString>(FileOp, const QString& fileName)> fileFault;
    // Is called with every window shown modally, once it shows and its
    // activation handler ran, from inside its event loop: answers and closes it.
    std::function<void(desktop::Form*)> modal;
    // Answers a message box instead of showing it; nothing lets it show.
    std::function<std::optional<desktop::MsgResult>(const desktop::MessageBoxInfo&)> messageBox;
    // Answers a file dialog: a path, or an empty inner optional for Cancel; an
    // empty outer optional lets the dialog show.
    std::function<std::optional<std::optional<QString>>(const desktop::OpenDialog&)> fileDialog;
    // Runs instead of the program's handler when the program must end at once;
    // tests throw from it to watch the ending without dying.
    std::function<void(const QString& caption, const QString& text, bool beep)> programEnd;
    // Sees every operation of every media player ("open", "play", ...).
    std::function<void(const audio::MediaPlayer&, const char* operation)> players;
    // No timer ticks by itself; only Timer::fire() runs ticks, for exact,
    // repeatable games.
    bool manualTimers = false;
};

// The seams in force.
const Seams& seams();

class ScopedSeams {
public:
    explicit ScopedSeams(Seams installed);
    ~ScopedSeams();
    ScopedSeams(const ScopedSeams&) = delete;
    ScopedSeams& operator=(const ScopedSeams&) = delete;

private:
    Seams previous_;
};

}  // namespace sys
