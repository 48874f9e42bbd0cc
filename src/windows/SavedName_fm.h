#pragma once

// The name of a game being saved.

#include "desktop/Form.h"
#include "desktop/Widgets.h"

class TfmSavedName : public platform::Form {
    Q_OBJECT
public:
    TfmSavedName();
    void FormCreate() override;
    void FormActivate() override;

    platform::Label* Label1;
    QLineEdit* edGameName;
    QPushButton* bbOk;
    QPushButton* bbCancel;

private:
    void bbOkClick();
    void bbCancelClick();
};

extern TfmSavedName* fmSavedName;
