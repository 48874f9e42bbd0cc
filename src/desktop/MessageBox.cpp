#include "desktop/MessageBox.h"

#include "desktop/X11.h"

#include "desktop/Seams.h"
#include "desktop/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace desktop {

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
    // A plain box: the text, the caption and the buttons, no icon and no glyphs
    // on the buttons; the title bar offers only its close button.
    QMessageBox box(QMessageBox::NoIcon, caption, QString(text).replace('\r', '\n'),
                    buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, nullptr,
                    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::WindowStaysOnTopHint);
    box.setTextFormat(Qt::PlainText);
    // Transient for the window it belongs to, which window managers then keep
    // it above (with no Qt parent, so that nothing of the owner's look or
    // placement is inherited).
    box.winId();
    if (QWindow* owner = ownerWindow())
        box.windowHandle()->setTransientParent(owner);
    for (QAbstractButton* button : box.buttons())
        button->setIcon(QIcon());
    // Qt asks for a resizable frame; once the box is shown, the window manager
    // is told it may only be moved and closed (Qt writes its own hints as it
    // maps the window).
    QTimer::singleShot(0, &box, [&box] { x11::titleWithCloseOnly(&box); });
    const int result = box.exec();
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return result == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

}  // namespace desktop
