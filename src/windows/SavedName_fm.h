#pragma once

// The name of a game being saved.

#include "desktop/Form.h"
#include "desktop/Widgets.h"

#include <optional>

class TfmSavedName : public desktop::Form {
    Q_OBJECT
public:
    // The tag after the dialog closes: OK pressed, or closed any other way.
    static constexpr int Cancelled = 1;
    static constexpr int Accepted = 2;

    TfmSavedName();
    // Asks for the name to save a game under, offering `suggested`: the name
    // typed (empty when the field was left empty) on Accept, nothing when the
    // dialog is closed any other way.
    std::optional<QString> ask(const QString& suggested);
    void FormCreate() override;
    void FormActivate() override;

    desktop::Label* Label1;
    QLineEdit* edGameName;
    QPushButton* bbOk;
    QPushButton* bbCancel;

private:
    void bbOkClick();
    void bbCancelClick();
};

extern TfmSavedName* fmSavedName;
