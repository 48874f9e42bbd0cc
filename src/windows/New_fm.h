#pragma once

// The New game dialog: the starting level and the play options of the next game.
// Created once; its controls keep the choices for the whole run, and options()
// hands them out as a GameOptions value.

#include "core/rules/GameState.h"
#include "desktop/Form.h"
#include "desktop/Widgets.h"

#include <optional>

class TfmNew : public desktop::Form {
    Q_OBJECT
public:
    // The tag after the dialog closes: Play pressed, or closed any other way.
    static constexpr int Cancelled = 1;
    static constexpr int Played = 2;

    TfmNew();
    // Shows the dialog; the options of the next game when the player pressed
    // Play, nothing when the dialog was closed any other way.
    std::optional<GameOptions> ask();

    void FormCreate() override;
    void FormActivate() override;

    desktop::RadioGroup* rgLevel;
    QPushButton* bbPlay;
    QPushButton* bbCancel;
    QCheckBox* cbNext;
    QCheckBox* cbColors;
    QCheckBox* cbRndColor;
    QCheckBox* cbDownKey;
    QCheckBox* cbTurbo;
    QCheckBox* cbRules;

    int StartLevel() const { return rgLevel->itemIndex() + 1; }
    GameOptions options() const;
    // Sets the controls, as loading a saved game does.
    void setOptions(const GameOptions& options);

private:
    void bbPlayClick();
    void bbCancelClick();
    void cbColorsClick();
};

extern TfmNew* fmNew;
