#pragma once

// The About window: the flag, the version line, the web and mail links, and the
// keyboard help in two columns.

#include "desktop/Form.h"
#include "desktop/Widgets.h"

// The About window's client area, and its outer height: the tallest window
// of the game, which the scale factor must let fit on the screen.
inline constexpr int AboutClientWidth = 331;
inline constexpr int AboutClientHeight = 395;
inline constexpr int TallestWindowHeight = AboutClientHeight + desktop::CaptionHeight + 2 * desktop::BorderWidth;

class TfmAbout : public desktop::Form {
    Q_OBJECT
public:
    TfmAbout();
    void FormCreate() override;

    desktop::Panel* pnOwner;
    desktop::Label* Label3;
    desktop::PaintBox* pbFlag;
    desktop::Label* lbAbout;
    desktop::Label* lbWWW;
    desktop::Label* lbEMail;
    desktop::Label* Label1;
    desktop::Label* lbKeys1;
    desktop::Label* lbKeys2;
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
