#pragma once

// The About window: the flag, the version line, the web and mail links, and the
// keyboard help in two columns.

#include "desktop/Form.h"
#include "desktop/Widgets.h"

class TfmAbout : public platform::Form {
    Q_OBJECT
public:
    TfmAbout();
    void FormCreate() override;

    platform::Panel* pnOwner;
    platform::Label* Label3;
    platform::PaintBox* pbFlag;
    platform::Label* lbAbout;
    platform::Label* lbWWW;
    platform::Label* lbEMail;
    platform::Label* Label1;
    platform::Label* lbKeys1;
    platform::Label* lbKeys2;
    QPushButton* bbClose;

    // The mail link's address: its text from the ninth character on.
    static QString mailAddress(const QString& linkText);
    static QString mailUrl(const QString& linkText);

    void lbWWWClick();
    void lbEMailClick();
    void lbWWWMouseMove();
    void lbEMailMouseMove();
    void lbAboutMouseMove();
    void pnOwnerMouseMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pbFlagPaint();
    void setLinkStyles(bool webUnderlined, bool mailUnderlined);
    QPoint flagPosition_;
};

extern TfmAbout* fmAbout;
