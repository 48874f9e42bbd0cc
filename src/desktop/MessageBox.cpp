#include "desktop/MessageBox.h"

#include "desktop/X11.h"

#include "desktop/Form.h"
#include "desktop/Seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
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
    // Transient for its owner is what keeps it above the game; it does not ask
    // to stay above other programs.
    QMessageBox box(QMessageBox::NoIcon, caption, QString(text).replace('\r', '\n'), QMessageBox::NoButton, nullptr,
                    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setTextFormat(Qt::PlainText);
    // The same question gets the same answer on every desktop: Yes then No,
    // Yes the default, Escape for No, as the game was made for. Qt would take
    // the order and the default from the desktop's theme (No | Yes on GNOME
    // and Xfce); buttons of the action role keep the order they are added in
    // under every desktop's layout, and close the box like any other.
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    if (buttons == MsgButtons::YesNo) {
        yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::ActionRole);
        no = box.addButton(QStringLiteral("&No"), QMessageBox::ActionRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
    } else {
        box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    }
    // Transient for the window it belongs to, which window managers then keep
    // it above (with no Qt parent, so that nothing of the owner's look or
    // placement is inherited).
    box.winId();
    if (QWindow* owner = ownerWindow())
        box.windowHandle()->setTransientParent(owner);
    x11::keepOffTaskbar(&box);
    for (QAbstractButton* button : box.buttons())
        button->setIcon(QIcon());
    // Qt asks for a resizable frame; once the box is shown, the window manager
    // is told it may only be moved and closed (Qt writes its own hints as it
    // maps the window).
    QTimer::singleShot(0, &box, [&box] {
        x11::titleWithCloseOnly(&box);
        x11::keepOffTaskbar(&box);
    });
    box.exec();
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
}

}  // namespace desktop
