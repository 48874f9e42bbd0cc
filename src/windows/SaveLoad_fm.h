#pragma once

// The slot chooser for saving and loading games; its tag is the mode (1 save,
// anything else load). It saves the game's state with the options and the timer
// interval it is handed, and a load sets the state and the options. It keeps
// the window manager's own title bar.

#include "core/codec/SavedGame.h"
#include "desktop/Form.h"
#include "desktop/Widgets.h"

#include <array>

class TfmLoadSave : public desktop::Form {
    Q_OBJECT
public:
    // The tag the game window sets before showing the chooser: what a slot does.
    static constexpr int SaveInto = 1;
    static constexpr int LoadFrom = 2;

    explicit TfmLoadSave(TGameState& state);
    void FormActivate() override;

    // Saves into or loads from the slot last clicked, by the mode.
    void LoadSave();

    desktop::Label* lbSelect;
    std::array<QPushButton*, 5> bbSave;
    QPushButton* bbCancel;

    void bbSaveClick(int slot);

    // The New game options: saved with the game, and set by a load.
    GameOptions options;
    // The game timer's interval at the moment of saving, stored with the game.
    int gameInterval = 0;

private:
    void save();
    void load();
    TGameState& GameState;
    int slot_ = 1;
    QString slotCaption_;
    std::array<QString, 5> slotCaptions_;  // the names the slot buttons show
};

extern TfmLoadSave* fmLoadSave;
