/*
 * Asks for the name under which a game is saved. ask() puts the suggestion into the field, shows
 * the dialog and returns the text only if tag ended as Accepted. Activation sets tag to Cancelled,
 * so closing by any way other than Accept or Enter counts as a cancel.
 */
#include "windows/SavedName_fm.h"

#include "desktop/Caption.h"
#include "desktop/EventBoundary.h"

TfmSavedName* fmSavedName = nullptr;

TfmSavedName::TfmSavedName() : Form({desktop::Frame::Captioned, false, false})
{
    setClientSize(296, 95);
    QWidget* c = client();
    desktop::place(new desktop::Bevel(c, desktop::BevelShape::Frame), 0, 0, 296, 95);
    Label1 = new desktop::Label(c, QStringLiteral("Enter name of game, please (18 chararacters)"));
    Label1->setFont(desktop::windowFont(11, true));
    Label1->setAlignment(Qt::AlignCenter);
    desktop::place(Label1, 8, 8, 279, 13);
    edGameName = new QLineEdit(c);
    // The form's font; the desktop's own font for edit fields would be larger.
    edGameName->setFont(desktop::windowFont(11));
    desktop::place(edGameName, 52, 28, 193, 21);
    bbOk = desktop::buttonInPanel(c, QStringLiteral("Accept"), QRect(44, 58, 99, 29), QRect(0, 0, 95, 25));
    bbCancel = desktop::buttonInPanel(c, QStringLiteral("Cancel"), QRect(152, 58, 99, 29), QRect(0, 0, 95, 25));
    setCancelButton(bbCancel);
    desktop::connectHandler(bbOk, &QPushButton::clicked, this, &TfmSavedName::bbOkClick);
    desktop::connectHandler(bbCancel, &QPushButton::clicked, this, &TfmSavedName::bbCancelClick);
    // Enter in the field acts as Accept.
    desktop::connectHandler(edGameName, &QLineEdit::returnPressed, this, &TfmSavedName::bbOkClick);
}

std::optional<QString> TfmSavedName::ask(const QString& suggested)
{
    // Replaces whatever was typed in an earlier showing, so an old name cannot appear for another
    // slot.
    edGameName->setText(suggested);
    showModal();
    if (tag != Accepted)
        return std::nullopt;
    return edGameName->text();
}

void TfmSavedName::FormCreate()
{
    new desktop::TMSOfficeCaption(this);
    setCaption(QStringLiteral("Save game"));
}

void TfmSavedName::FormActivate()
{
    edGameName->setFocus();
    // Clears an Accepted left by an earlier showing, which would otherwise turn a cancel into a
    // save.
    tag = Cancelled;
}

// Accepts an empty field too: the caller gets an empty string, which differs from the nullopt of a
// cancel.
void TfmSavedName::bbOkClick()
{
    tag = Accepted;
    close();
}

void TfmSavedName::bbCancelClick()
{
    close();
}
