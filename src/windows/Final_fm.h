#pragma once

// The result box shown at game over: score, lines and level.

#include "desktop/Form.h"
#include "desktop/Widgets.h"

class TfmFinal : public platform::Form {
    Q_OBJECT
public:
    TfmFinal();
    void FormCreate() override;
    void FormActivate() override;

    platform::Label* lbText;
    QPushButton* bbOk;

private:
    void bbOkClick();
};

extern TfmFinal* fmFinal;
