#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace desktop {

enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

struct MessageBoxInfo {
    QString text;
    QString caption;
    MsgButtons buttons;
    bool beep;
};

// A message box with no owner window: the text, the caption, OK or Yes/No, and
// the warning beep before it where asked.
// The caption of the game's own boxes (a missing file, no sound device).
inline const QString BoxCaption = QStringLiteral("ZINTRA");

MsgResult messageBox(const QString& text, const QString& caption, MsgButtons buttons = MsgButtons::Ok,
                     bool beep = false);

// The warning beep on its own.
void warningBeep();

}  // namespace desktop
