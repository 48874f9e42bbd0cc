#pragma once

// The New game dialog: the starting level and the play options of the next game.
// Created once; its controls hold GameOptions for the whole run.

#include "game/GameState.h"
#include "platform/Form.h"
#include "platform/Widgets.h"

class TfmNew : public platform::Form {
    Q_OBJECT
public:
    TfmNew();

    void FormCreate() override;
    void FormActivate() override;

    platform::RadioGroup* rgLevel;
    QPushButton* bbPlay;
    QPushButton* bbCancel;
    QCheckBox* cbNext;
    QCheckBox* cbColors;
    QCheckBox* cbRndColor;
    QCheckBox* cbDownKey;
    QCheckBox* cbTurbo;
    QCheckBox* cbRules;

    // GameOptions, as the controls hold them.
    int StartLevel() const { return rgLevel->itemIndex() + 1; }
    GameOptions options() const;

private:
    void bbPlayClick();
    void bbCancelClick();
    void cbColorsClick();
};

extern TfmNew* fmNew;
