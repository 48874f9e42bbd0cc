#pragma once

// The splash window shown while the program starts.

#include "desktop/Form.h"
#include "desktop/Widgets.h"

#include <QImage>

extern QImage SplashPicture;

class TfmMain : public desktop::Form {
    Q_OBJECT
public:
    TfmMain();
    ~TfmMain() override;
    void FormCreate() override;

    desktop::PaintBox* pbMain;

private:
    void pbMainPaint();
};
