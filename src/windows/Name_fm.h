#pragma once

// The name dialog for a new TOP10 entry. It cannot be cancelled, and it offers
// the name typed last time in this run.

#include "desktop/Form.h"
#include "desktop/Widgets.h"

class GameSound;

class TfmName : public platform::Form {
    Q_OBJECT
public:
    explicit TfmName(GameSound& sound);
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;

    platform::Label* lbEnterName;
    QLineEdit* edName;
    QPushButton* bbOk;

    void bbOkClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    GameSound& sound_;
    bool accepted_ = false;
};

extern TfmName* fmName;
