#pragma once

// The name dialog for a new TOP10 entry. It cannot be cancelled, and it offers
// the name typed last time in this run.

#include "desktop/Form.h"
#include "desktop/Widgets.h"

namespace sound {
class GameSound;
}

class TfmName : public desktop::Form {
    Q_OBJECT
public:
    explicit TfmName(sound::GameSound& sound);
    // Asks for the name of a new TOP10 row; the dialog closes only with one.
    QString ask();
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;

    desktop::Label* lbEnterName;
    QLineEdit* edName;
    QPushButton* bbOk;

    void bbOkClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    sound::GameSound& sound_;
    bool accepted_ = false;
};

extern TfmName* fmName;
