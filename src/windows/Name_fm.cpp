#include "windows/Name_fm.h"

#include "desktop/Caption.h"
#include "desktop/Desktop.h"
#include "desktop/EventBoundary.h"
#include "desktop/Gamepad.h"
#include "desktop/MessageBox.h"
#include "sound/GameSound.h"

#include <QCloseEvent>

TfmName* fmName = nullptr;

TfmName::TfmName(sound::GameSound& sound) : Form({desktop::Frame::Captioned, false, false}), sound_(sound)
{
    setClientSize(289, 94);
    QWidget* c = client();
    desktop::place(new desktop::Bevel(c, desktop::BevelShape::Frame), 0, 0, 289, 94);
    lbEnterName = new desktop::Label(c, QStringLiteral("Enter Your name, please:"));
    lbEnterName->setFont(desktop::windowFont(11));
    desktop::place(lbEnterName, 43, 9, 203, 13);
    edName = new QLineEdit(c);
    // The form's font; the desktop's own font for edit fields would be larger.
    edName->setFont(desktop::windowFont(11));
    desktop::place(edName, 43, 22, 203, 21);
    // A player at a controller has no keyboard to type a name with: Accept on
    // the empty field enters the login name.
    edName->setProperty(desktop::Gamepad::ControllerDefault, desktop::loginName());
    bbOk = desktop::buttonInPanel(c, QStringLiteral("Accept"), QRect(95, 54, 99, 29), QRect(0, 0, 95, 25));
    desktop::connectHandler(bbOk, &QPushButton::clicked, this, &TfmName::bbOkClick);
    // Enter in the field acts as Accept.
    desktop::connectHandler(edName, &QLineEdit::returnPressed, this, &TfmName::bbOkClick);
}

QString TfmName::ask()
{
    showModal();
    return edName->text();
}

void TfmName::FormCreate()
{
    new desktop::TMSOfficeCaption(this);
    setCaption(QStringLiteral("TOP10"));
}

void TfmName::FormShow()
{
    accepted_ = false;
    sound_.entryAsked();
}

void TfmName::FormActivate()
{
    edName->setFocus();
}

void TfmName::bbOkClick()
{
    if (edName->text().isEmpty()) {
        desktop::messageBox(QStringLiteral("Enter Your name, please..."), QStringLiteral("TOP10"));
        return;
    }
    accepted_ = true;
    close();
}

void TfmName::closeEvent(QCloseEvent* event)
{
    // No cancel: the window closes only through Accept with a name.
    if (!accepted_) {
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}
