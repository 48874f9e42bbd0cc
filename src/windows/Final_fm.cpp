/*
 * Lays out a small box with a result label and an Ok button; showResult fills the label, then
 * opens the box modally, and Ok closes it.
 */
#include "windows/Final_fm.h"

#include "core/codec/Top10.h"
#include "desktop/Caption.h"
#include "desktop/EventBoundary.h"

TfmFinal* fmFinal = nullptr;

TfmFinal::TfmFinal() : Form({desktop::Frame::Captioned, false, false})
{
    setClientSize(260, 109);
    QWidget* c = client();
    desktop::place(new desktop::Bevel(c, desktop::BevelShape::Frame), 0, 0, 260, 109);
    lbText = new desktop::Label(c);
    lbText->setFont(desktop::windowFont(12, true));
    lbText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    desktop::place(lbText, 10, 3, 239, 64);
    bbOk = desktop::buttonInPanel(c, QStringLiteral("Ok"), QRect(85, 70, 90, 30), QRect(0, 0, 86, 26));
    desktop::connectHandler(bbOk, &QPushButton::clicked, this, &TfmFinal::bbOkClick);
}

void TfmFinal::showResult(int score, int lines, int level)
{
    // The caption is set first, since showModal does not return until the box is closed.
    lbText->setCaption(codec::top10::resultText(score, lines, level));
    showModal();
}

void TfmFinal::FormCreate()
{
    new desktop::TMSOfficeCaption(this);
    setCaption(QStringLiteral("FINAL"));
}

void TfmFinal::FormActivate()
{
    // With the focus on Ok, the keyboard alone can dismiss the box.
    bbOk->setFocus();
}

void TfmFinal::bbOkClick()
{
    close();
}
