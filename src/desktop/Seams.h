#pragma once

// The desktop's seams (the mechanism is core/system/Seams.h): where tests and
// the headless driver answer windows, message boxes and file dialogs as the
// player would, and run the timers by hand. Each is consulted in one place of
// this layer.

#include "core/system/Seams.h"

#include <QString>
#include <functional>
#include <optional>

namespace desktop {

class Form;
struct OpenDialog;
struct MessageBoxInfo;
enum class MsgResult;

struct Seams {
    // Is called with every window shown modally, once it shows and its
    // activation handler ran, from inside its event loop: answers and closes it.
    std::function<void(Form*)> modal;
    // Answers a message box instead of showing it; nothing lets it show.
    std::function<std::optional<MsgResult>(const MessageBoxInfo&)> messageBox;
    // Answers a file dialog: a path, or an empty inner optional for Cancel; an
    // empty outer optional lets the dialog show.
    std::function<std::optional<std::optional<QString>>(const OpenDialog&)> fileDialog;
    // No timer ticks by itself; only Timer::fire() runs ticks, for exact,
    // repeatable games.
    bool manualTimers = false;
};

inline const Seams& seams()
{
    return sys::seamSlot<Seams>();
}

using ScopedSeams = sys::ScopedSeamSet<Seams>;

}  // namespace desktop
