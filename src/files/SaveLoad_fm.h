#pragma once

// The slot chooser for saving and loading games; its tag is the mode (1 save,
// anything else load). It keeps the window manager's own title bar.

#include "files/SavedGame.h"
#include "platform/Form.h"
#include "platform/Widgets.h"

#include <array>

class TfmLoadSave : public platform::Form {
    Q_OBJECT
public:
    TfmLoadSave();
    void FormActivate() override;

    // Saves into or loads from the slot last clicked, by the mode.
    void LoadSave();

    platform::Label* lbSelect;
    std::array<QPushButton*, 5> bbSave;
    QPushButton* bbCancel;

    void bbSaveClick(int slot);

private:
    void save();
    void load();
    int slot_ = 1;
    QString slotCaption_;
};

extern TfmLoadSave* fmLoadSave;
