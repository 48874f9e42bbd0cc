#pragma once

// The game window: the playfield, the side panel, the command buttons, the game
// timer and the keyboard. Its handlers run the rules of core/rules/Cycle on the game's
// state, draw what changed and tell the sound what happened.

#include "core/codec/Settings.h"
#include "core/content/Layout.h"
#include "core/rules/Cycle.h"
#include "core/rules/GameState.h"
#include "desktop/FileDialog.h"
#include "desktop/Form.h"
#include "desktop/Keys.h"
#include "desktop/Timer.h"
#include "desktop/Widgets.h"
#include "sound/GameSound.h"

#include <QProgressBar>
#include <array>
#include <cstdint>
#include <optional>

class TfmGame : public desktop::Form {
    Q_OBJECT
public:
    // The state and the sound belong to the program (app/Session); the window
    // works on them.
    TfmGame(TGameState& state, sound::GameSound& sound);
    ~TfmGame() override;

    TGameState& GameState;
    sound::GameSound& sound;

    void FormCreate() override;
    void FormClose() override;

    // Glass and figures, drawn as they change.
    void FDraw();

    // The game cycle and its commands.
    void VarInit();
    void EnableButtons();
    void tZintraTimer();
    void sbNewGameClick();
    void sbInitClick();
    void sbPauseClick();
    void sbTableClick();
    // Whether the closing sequence has started.
    bool closing() const { return closing_; }
    // The Boss options the settings file held at start-up, the defaults without one.
    const TBossOptions& storedBossOptions() const { return storedBoss_; }
    void sbSaveClick();
    void sbLoadClick();
    void pbTitulClick();
    void sbQuitClick();
    void AppDeactivate();
    void AppMinimize();
    void AppRestore();
    void TestTable();
    // The TOP10 table, with a row just entered marked (0: none), pausing a
    // running game while it shows.
    void showTable(int enteredRow);

    // Drawing.
    void pbFieldPaint();
    void pbTitulPaint();
    void DrawRect(int x, int y);
    void DrawRect(int x, int y, int colour);
    void EraseRect(int x, int y);
    void ShowNext();
    void ShowNumbers();

    // Keyboard.
    void FormKeyDown(int& key, desktop::TShiftState shift) override;
    void FormKeyUp(int& key, desktop::TShiftState shift) override;

    // Music.
    void sbMPlayClick();
    void sbMSelectClick();

    // Randomness: seeded from the clock at each new game unless a seed (and the
    // first two figures) were injected for a reproducible game.
    void injectSeed(std::uint32_t seed) { injectedSeed_ = seed; }
    void injectFirstFigures(int current, int next) { injectedFigures_ = {current, next}; }

    // Components.
    desktop::PaintBox* pbTitul;
    desktop::PaintBox* pbField;
    desktop::SpeedButton* sbMSelect;
    desktop::SpeedButton* sbMPlay;
    QProgressBar* pbMidi;
    desktop::Bevel* Bevel1;
    desktop::Bevel* Bevel2;
    desktop::Bevel* Bevel3;
    desktop::Bevel* Bevel11;
    desktop::Label* lbScore;
    desktop::Label* lbLines;
    desktop::Label* lbLevel;
    std::array<desktop::SpeedButton*, 4> sbNext;
    desktop::SpeedButton* sbNewGame;
    desktop::SpeedButton* sbPause;
    desktop::SpeedButton* sbTable;
    desktop::SpeedButton* sbSave;
    desktop::SpeedButton* sbLoad;
    desktop::SpeedButton* sbQuit;
    desktop::SpeedButton* sbSound;
    desktop::SpeedButton* sbInit;
    desktop::Timer tZintra;
    desktop::OpenDialog odMidi;

private:
    // Runs a modal step (a dialog, a box) with a running game paused, and
    // resumes the game after it unless the step ended it. The load, a new
    // game's dialog and a music choice pause in their own ways.
    void whilePaused(const std::function<void()>& step);
    // The controls' tool tips, glyphs and colours.
    void dressControls();
    void layOut();
    void loadPictures();
    void showProgress();
    // Shows the playfield with every cell of the glass.
    void drawGlass();
    void setIntervalFromLevel();
    void fastDrop();
    void moveFigure(int d);
    void turnFigure();
    // The playfield's cells as they are written or cleared, drawn at once.
    CellCallback cellDrawn();
    CellCallback cellErased();

    // Where the preview's squares go.
    struct PreviewOffset {
        std::int8_t x = 0;
        std::int8_t y = 0;
    };
    int PreviewCell = 15;
    std::array<PreviewOffset, FigureCount> PreviewOffsets{};

    RandomEngine random_;
    std::optional<std::uint32_t> injectedSeed_;
    std::optional<std::pair<int, int>> injectedFigures_;
    TBossOptions storedBoss_;
    bool closing_ = false;
};

extern TfmGame* fmGame;
