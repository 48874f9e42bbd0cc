#pragma once

// The slot chooser for saving and loading games. saveInto() saves the game's
// state with the options and the timer interval it is handed; loadFrom() sets
// the state and answers with the loaded game's options. Its tag is the mode
// of the showing. It keeps the window manager's own title bar.

#include "core/codec/SavedGame.h"
#include "desktop/Form.h"
#include "desktop/Widgets.h"

#include <array>
#include <optional>

class TfmLoadSave : public desktop::Form {
    Q_OBJECT
public:
    // The tag while the chooser shows: what a slot does.
    static constexpr int SaveInto = 1;
    static constexpr int LoadFrom = 2;

    explicit TfmLoadSave(TGameState& state);
    void FormActivate() override;

    // Shows the chooser to save the game, with the New game options and the
    // game timer's interval at this moment, into the slot the player clicks.
    void saveInto(const GameOptions& options, int gameInterval);
    // Shows the chooser to load a game; the options of the game loaded, or
    // nothing when no game was loaded (cancelled, or an empty slot).
    std::optional<GameOptions> loadFrom(const GameOptions& current);

    // Saves into or loads from the slot last clicked, by the mode.
    void LoadSave();

    desktop::Label* lbSelect;
    std::array<QPushButton*, 5> bbSave;
    QPushButton* bbCancel;

    void bbSaveClick(int slot);

private:
    void save();
    void load();
    TGameState& GameState;
    // The New game options: saved with the game, and set by a load.
    GameOptions options_;
    // The game timer's interval at the moment of saving, stored with the game.
    int gameInterval_ = 0;
    int slot_ = 1;
    QString slotCaption_;
    std::array<QString, 5> slotCaptions_;  // the names the slot buttons show
};

extern TfmLoadSave* fmLoadSave;
