#pragma once

// The result box shown at game over: score, lines and level.

#include "desktop/Form.h"
#include "desktop/Widgets.h"

class TfmFinal : public desktop::Form {
    Q_OBJECT
public:
    TfmFinal();
    // Shows the result of a game that has just ended, until the player closes it.
    void showResult(int score, int lines, int level);
    void FormCreate() override;
    void FormActivate() override;

    desktop::Label* lbText;
    QPushButton* bbOk;

private:
    void bbOkClick();
};

extern TfmFinal* fmFinal;
