#include "platform/MessageBox.h"

#include "platform/Seams.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace platform {

void warningBeep()
{
    QApplication::beep();
}

MsgResult messageBox(const QString& text, const QString& caption, MsgButtons buttons, bool beep)
{
    // An answered box is not shown; whether it would beep is part of what the seam sees.
    if (seams().messageBox)
        if (auto answer = seams().messageBox({text, caption, buttons, beep}))
            return *answer;
    if (beep)
        warningBeep();
    QMessageBox box(buttons == MsgButtons::YesNo ? QMessageBox::Question : QMessageBox::Information, caption,
                    QString(text).replace('\r', '\n'),
                    buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int result = box.exec();
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return result == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

}  // namespace platform
