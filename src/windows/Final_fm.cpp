#include "windows/Final_fm.h"

#include "desktop/Caption.h"
#include "desktop/EventBoundary.h"

TfmFinal* fmFinal = nullptr;

TfmFinal::TfmFinal() : Form({platform::Frame::Captioned, false, false})
{
    setClientSize(260, 109);
    QWidget* c = client();
    platform::place(new platform::Bevel(c, platform::BevelShape::Frame), 0, 0, 260, 109);
    lbText = new platform::Label(c);
    lbText->setFont(platform::windowFont(12, true));
    lbText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    platform::place(lbText, 10, 3, 239, 64);
    bbOk = platform::buttonInPanel(c, QStringLiteral("Ok"), QRect(85, 70, 90, 30), QRect(0, 0, 86, 26));
    platform::connectHandler(bbOk, &QPushButton::clicked, this, &TfmFinal::bbOkClick);
}

void TfmFinal::FormCreate()
{
    new platform::TMSOfficeCaption(this);
    setCaption(QStringLiteral("FINAL"));
}

void TfmFinal::FormActivate()
{
    bbOk->setFocus();
}

void TfmFinal::bbOkClick()
{
    close();
}
