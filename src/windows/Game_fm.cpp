/*
 * Drives a game from start to end on one shared GameState. sbNewGameClick starts or resumes play
 * and the timer, and tZintraTimer then advances it tick by tick until game over, which enters the
 * result and resets through sbInitClick. sbPauseClick is a toggle that several commands call
 * before and after a dialog, so they check the state around it. FormCreate has to run before play,
 * as it loads the pictures and works out the preview offsets; FormClose stops the timer before it
 * deletes the working files.
 */
#include "windows/Game_fm.h"

#include "core/Version.h"
#include "core/codec/Archive.h"
#include "core/codec/Settings.h"
#include "core/content/Members.h"
#include "core/rules/Cycle.h"
#include "core/rules/Glass.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "core/system/ProgramEnd.h"
#include "core/system/Report.h"
#include "desktop/Application.h"
#include "desktop/Caption.h"
#include "desktop/Desktop.h"
#include "desktop/EventBoundary.h"
#include "desktop/MessageBox.h"
#include "windows/About_fm.h"
#include "windows/Boss_fm.h"
#include "windows/GameOver.h"
#include "windows/New_fm.h"
#include "windows/SaveLoad_fm.h"
#include "windows/Table_fm.h"

#include <chrono>

TfmGame* fmGame = nullptr;

TfmGame::TfmGame(TGameState& state, sound::GameSound& gameSound)
    : desktop::Form({desktop::Frame::Captioned, true, true}), GameState(state), sound(gameSound)
{
    setClientSize(251, 340);
    setFocusPolicy(Qt::StrongFocus);
    QWidget* c = client();

    pbTitul = new desktop::PaintBox(c);
    pbField = new desktop::PaintBox(c);
    sbMSelect = new desktop::SpeedButton(c);
    sbMPlay = new desktop::SpeedButton(c);
    pbMidi = new QProgressBar(c);
    Bevel3 = new desktop::Bevel(c);
    lbScore = new desktop::Label(c, QStringLiteral("0"));
    Bevel2 = new desktop::Bevel(c);
    lbLines = new desktop::Label(c, QStringLiteral("0"));
    Bevel1 = new desktop::Bevel(c);
    lbLevel = new desktop::Label(c, QStringLiteral("0"));
    Bevel11 = new desktop::Bevel(c);
    // The preview squares are buttons for their look alone: flat until ShowNext raises them, and
    // transparent to the mouse, so that a click goes to the control beneath.
    for (auto& b : sbNext) {
        b = new desktop::SpeedButton(c);
        b->setFlat(true);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->resize(15, 15);
    }
    sbNewGame = new desktop::SpeedButton(c);
    sbPause = new desktop::SpeedButton(c);
    sbTable = new desktop::SpeedButton(c);
    sbSave = new desktop::SpeedButton(c);
    sbLoad = new desktop::SpeedButton(c);
    sbQuit = new desktop::SpeedButton(c);
    sbSound = new desktop::SpeedButton(c);
    sbInit = new desktop::SpeedButton(c);

    // dressControls works through the pointers set above, so a control it touches has to be
    // created before this call.
    dressControls();

    odMidi.title = QStringLiteral("Select file for play...");
    odMidi.filter = QStringLiteral("MIDI files (*.mid)|*.mid|All files (*.*)|*.*");
    odMidi.defaultExtension = QStringLiteral("mid");

    pbTitul->onPaint = [this] { pbTitulPaint(); };
    // A click on the title only gives the window the keyboard focus; the About box in pbTitulClick
    // is opened by F1.
    pbTitul->onClick = [this] { setFocus(); };
    pbField->onPaint = [this] { pbFieldPaint(); };
    desktop::connectHandler(sbNewGame, &QAbstractButton::clicked, this, &TfmGame::sbNewGameClick);
    desktop::connectHandler(sbPause, &QAbstractButton::clicked, this, &TfmGame::sbPauseClick);
    desktop::connectHandler(sbTable, &QAbstractButton::clicked, this, &TfmGame::sbTableClick);
    desktop::connectHandler(sbSave, &QAbstractButton::clicked, this, &TfmGame::sbSaveClick);
    desktop::connectHandler(sbLoad, &QAbstractButton::clicked, this, &TfmGame::sbLoadClick);
    desktop::connectHandler(sbQuit, &QAbstractButton::clicked, this, &TfmGame::sbQuitClick);
    desktop::connectHandler(sbInit, &QAbstractButton::clicked, this, &TfmGame::sbInitClick);
    desktop::connectHandler(sbMPlay, &QAbstractButton::clicked, this, &TfmGame::sbMPlayClick);
    desktop::connectHandler(sbMSelect, &QAbstractButton::clicked, this, &TfmGame::sbMSelectClick);
    tZintra.onTimer = [this] { tZintraTimer(); };
    sound.onProgress = [this] { showProgress(); };
    takeKeys();
}

TfmGame::~TfmGame()
{
    // The sound is held by reference and can outlive the window. Both callbacks capture this, and
    // left in place they would call into a destroyed window.
    sound.onProgress = nullptr;
    sound.aroundLateBox = nullptr;
}

// ---------------------------------------------------------------- creation

void TfmGame::FormCreate()
{
    // Each step below reports its own failure and start-up goes on, so that the
    // game stays playable with what could be loaded.
    auto* caption = new desktop::TMSOfficeCaption(this);
    caption->setColour(Qt::red);
    setCaption(QStringLiteral(" ZINTRA Classic"));
    pbMidi->hide();

    // Unlike the failures reported further down, a missing data file ends the program.
    if (!sys::fileExists(codec::archive::FileName))
        sys::endProgram(QStringLiteral("ZINTRA WARNING"), QStringLiteral("ZINTRA can't start. Data file not found..."),
                        true);

    // This stays false when there is no settings file, when reading it fails and when the stored
    // position is out of reach; all three lead to the centred window.
    bool placed = false;
    if (sys::fileExists(codec::settings::FileName))
        desktop::runHandler([&] {
            // If the read throws, nothing below it is assigned, and the sound flags and Boss
            // options keep the values they had.
            const TSettingsRecord r = codec::settings::read();
            // A position that would leave the caption bar on no screen (another
            // monitor, a damaged file) is not taken: the window is centred.
            if (reachableAt(r.Top, r.Left)) {
                moveTo(r.Top, r.Left);
                placed = true;
            }
            sound.EffectsOn = r.EffectsOn;
            sound.MusicOn = r.MusicOn;
            storedBoss_ = codec::settings::bossOptions(r);
        });
    if (!placed)
        centreOnScreen();

    if (sound.EffectsOn)
        sbSound->hide();

    layOut();

    const std::pair<audio::MediaPlayer*, QString> players[] = {
        {&sound.mpMidi, content::member::Music}, {&sound.mpBoom, content::member::Boom},
        {&sound.mpDown, content::member::Down},  {&sound.mpTable, content::member::Table},
        {&sound.mpCong, content::member::Cong},  {&sound.mpLine, content::member::Line}};
    // Each file has its own runHandler, so one that fails does not keep the rest from being set.
    for (const auto& [player, name] : players)
        desktop::runHandler([&] { player->FileName = ExpandFile(name); });
    sound.opened();

    EnableButtons();
    ShowNumbers();
    const int e = sbNext[0]->height();
    for (auto* b : sbNext)
        b->resize(e, e);
    PreviewCell = e;
    for (int f = 0; f < FigureCount; ++f) {
        // Centres each figure in the bevel, which layOut must have sized by now. With a bevel 70
        // wide, squares of 15 and a figure three cells wide, x is (70 - 4 - 45) / 2 = 10. The
        // result is stored in eight bits, so it has to stay within -128..127.
        PreviewOffsets[size_t(f)] = {std::int8_t((Bevel11->width() - 4 - FigureSizes[size_t(f)].width * e) / 2),
                                     std::int8_t((Bevel11->height() - 6 - FigureSizes[size_t(f)].height * e) / 2)};
    }

    loadPictures();
    sound.started();

    auto* app = desktop::Application::instance();
    app->onMinimize = [this] { AppMinimize(); };
    app->onRestore = [this] { AppRestore(); };
    app->onDeactivate = [this] { AppDeactivate(); };
    // A box of the sound that comes late (the server answered after the game
    // started) pauses a running game while it is up, as every dialog does.
    sound.aroundLateBox = [this](const std::function<void()>& showBox) { whilePaused(showBox); };
}

// ---------------------------------------------------------------- closing

// Deletes a working file at the close: one already gone is passed over, one
// that cannot be deleted is named on standard error with the reason.
static void removeWorkingFile(const QString& name)
{
    if (!sys::pathExists(name))
        return;
    try {
        sys::removeFile(name);
    } catch (const sys::IoError& e) {
        sys::reportError(e.message());
    }
}

void TfmGame::FormClose()
{
    // Set before anything else, so that closing() already answers true during the steps below.
    closing_ = true;
    tZintra.setEnabled(false);
    sound.closing();
    // The working files go; a file already gone is passed over, one that
    // cannot be deleted is named on standard error, and the close goes on.
    // Only the icon's deletion, and the settings below, report a failure in a box.
    removeWorkingFile(codec::archive::PictureWorkingFile);
    desktop::runHandler([] {
        if (sys::fileExists(codec::archive::IconWorkingFile))
            sys::removeFile(codec::archive::IconWorkingFile);
    });
    // The sound and music files are deleted only after this call; a file still open in a player
    // may refuse to be deleted.
    sound.closed();
    for (int n = 0; n < codec::archive::SoundWorkingFiles; ++n)
        removeWorkingFile(codec::archive::soundWorkingFile(n));
    removeWorkingFile(codec::archive::MusicWorkingFile);
    desktop::runHandler([this] {
        // While the Boss dialog exists, its controls hold the current options. Without it the ones
        // read at start-up are written back, so that they are not lost.
        codec::settings::write(codec::settings::fromGame(top(), left(), sound.EffectsOn, sound.MusicOn,
                                                         fmBoss ? fmBoss->options() : storedBoss_));
    });
}

// ---------------------------------------------------------------- game cycle

void TfmGame::setIntervalFromLevel()
{
    tZintra.setInterval(rules::levelInterval(GameState.Level));
}

void TfmGame::VarInit()
{
    GameState.Score = 0;
    GameState.Lines = 0;
    GameState.LevelLines = 0;
    ShowNumbers();
}

void TfmGame::EnableButtons()
{
    sbPause->setEnabled(GameState.GameOn);
    sbSave->setEnabled(GameState.GameOn);
}

void TfmGame::sbNewGameClick()
{
    auto& s = GameState;
    // Copied because GameLoaded is cleared at once, while the steps further down still have to
    // tell a resumed game from a new one.
    const bool resumed = s.GameLoaded;
    if (resumed) {
        ShowNumbers();
        s.GameLoaded = false;
        tZintra.setInterval(s.ResumeInterval);
    } else {
        if (s.Paused)
            return;
        if (s.GameOn)
            sbPauseClick();
        // Cancelling leaves the running game as it was: the second sbPauseClick undoes the pause
        // made for the dialog.
        if (!fmNew->ask()) {
            if (s.GameOn)
                sbPauseClick();
            return;
        }
        sbInitClick();
        // An injected seed serves one game, as do the injected figures taken by std::exchange
        // below; the next game is seeded from the clock again.
        const auto seed =
            injectedSeed_.value_or(std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
        injectedSeed_.reset();
        random_.seed(seed);
        rules::cycle::newGame(s, fmNew->options(), random_, std::exchange(injectedFigures_, std::nullopt));
        ShowNumbers();
        setIntervalFromLevel();
    }
    rules::cycle::enterPlay(s, fmNew->options(), random_);
    // GameOn has to be set by now: EnableButtons reads it, and pbFieldPaint would hide the
    // playfield without it.
    EnableButtons();
    pbFieldPaint();
    ShowNext();
    if (resumed)
        rules::cycle::placeResumedFigure(s);
    FDraw();
    tZintra.setEnabled(true);
    // A new game's figure enters with a tick at once; a resumed one is in place.
    if (!resumed)
        tZintraTimer();
}

void TfmGame::sbInitClick()
{
    auto& s = GameState;
    // The pause is ended through sbPauseClick so that the buttons it disabled come back. It needs
    // GameOn still set and it starts the timer, so both the timer and GameOn are switched off only
    // afterwards.
    if (s.Paused)
        sbPauseClick();
    tZintra.setEnabled(false);
    s.GameOn = false;
    s.DropHeld = false;  // a drop held at the reset does not carry into the next game
    EnableButtons();
    // Cleared before VarInit, which ends with ShowNumbers; the other way round the label would
    // keep the old level.
    s.Level = 0;
    VarInit();
    for (auto* b : sbNext)
        b->setFlat(true);
    pbField->hide();
}

void TfmGame::sbPauseClick()
{
    auto& s = GameState;
    // Without a game the toggle does nothing, so callers such as F5 need no test of their own.
    if (!s.GameOn)
        return;
    // In both branches Paused changes before pbFieldPaint, which reads it to choose between the
    // pause picture and the glass. The timer stops first on the way in and starts last on the way
    // out, when the window is ready for a tick.
    if (!s.Paused) {
        tZintra.setEnabled(false);
        sound.paused();
        s.Paused = true;
        pbFieldPaint();
        for (auto* b : {sbMPlay, sbMSelect, sbNewGame, sbSave, sbTable, sbLoad})
            b->setEnabled(false);
    } else {
        s.Paused = false;
        pbFieldPaint();
        sound.resumed();
        for (auto* b : {sbMPlay, sbMSelect, sbNewGame, sbSave, sbLoad, sbTable})
            b->setEnabled(true);
        tZintra.setEnabled(true);
    }
}

void TfmGame::whilePaused(const std::function<void()>& step)
{
    // Records whether this call made the pause, so a game the player had already paused stays
    // paused.
    const bool pause = GameState.GameOn && !GameState.Paused;
    if (pause)
        sbPauseClick();
    step();
    // The state is tested again because sbPauseClick is a toggle: if the step had already resumed
    // the game, calling it here would pause it.
    if (pause && GameState.GameOn && GameState.Paused)
        sbPauseClick();
}

void TfmGame::tZintraTimer()
{
    auto& s = GameState;
    rules::cycle::TickOutcome outcome;
    {
        // The block ends the batch before the sound is told and before a game over opens its
        // boxes.
        desktop::PaintBox::Batch batch(pbField);
        outcome = rules::cycle::tick(s, fmNew->options(), random_, cellErased(), cellDrawn());
    }
    sound.ticked(outcome);
    if (outcome.landed()) {
        tZintra.setInterval(rules::cycle::interval(s));
        // The glass as the landing left it, also when the game is over: the
        // result and the TOP10 table show over it.
        drawGlass();
    }
    if (outcome.kind == rules::cycle::TickOutcome::Kind::GameOver) {
        // A modal box runs its own event loop, in which the timer would go on ticking, so it is
        // stopped before the result box opens.
        tZintra.setEnabled(false);
        // A table that cannot be read or written is reported; the game is
        // reset all the same, as after every game over.
        desktop::runHandler([this] { TestTable(); });
        sbInitClick();
        return;
    }
    // The next figure and the counters are refreshed after a landing only; other ticks skip this.
    if (outcome.landed()) {
        ShowNext();
        ShowNumbers();
    }
}

void TfmGame::sbTableClick()
{
    showTable(0);
}

void TfmGame::showTable(int enteredRow)
{
    if (GameState.Paused)
        return;
    whilePaused([&] { fmTable->showEntered(enteredRow); });
}

void TfmGame::sbSaveClick()
{
    if (GameState.Paused || !GameState.GameOn)
        return;
    whilePaused([&] { fmLoadSave->saveInto(fmNew->options(), tZintra.interval()); });
}

void TfmGame::sbLoadClick()
{
    if (GameState.Paused)
        return;
    // The pause toggles below disable and enable the save button themselves, so its state is kept
    // here and put back after them.
    const bool saveEnabled = sbSave->isEnabled();
    if (GameState.GameOn)
        sbPauseClick();
    if (const std::optional<GameOptions> loaded = fmLoadSave->loadFrom(fmNew->options()))
        fmNew->setOptions(*loaded);
    // GameOn is read afresh, because the load may have changed it while the dialog was open.
    if (GameState.GameOn)
        sbPauseClick();
    sbSave->setEnabled(saveEnabled);
    // With GameLoaded set, sbNewGameClick skips the new game's dialog and takes up the loaded
    // state with its ResumeInterval.
    if (GameState.GameLoaded)
        sbNewGameClick();
}

void TfmGame::pbTitulClick()
{
    whilePaused([] { fmAbout->showModal(); });
}

void TfmGame::sbQuitClick()
{
    close();
}

void TfmGame::AppDeactivate()
{
    // The test of Paused matters because sbPauseClick is a toggle: without it, leaving the program
    // would resume a paused game.
    if (GameState.GameOn && !GameState.Paused)
        sbPauseClick();
}

void TfmGame::AppMinimize()
{
    const TBossOptions boss = fmBoss->options();
    if (!boss.BossEnabled)
        return;
    desktop::Application::instance()->disguise(boss.BossTitle, boss.BossIconFile);
}

void TfmGame::AppRestore()
{
    if (!fmBoss->options().BossEnabled)
        return;
    auto* app = desktop::Application::instance();
    // The title is restored before the icon is read, so an icon file that is not valid costs only
    // the icon.
    app->setDisguised(false);
    app->setTitle(version::ProgramTitle);
    const QString file = ExpandFile(content::member::Icon);
    const QIcon icon = desktop::readIconFile(file);
    if (icon.isNull())
        throw sys::IoError(QStringLiteral("Icon image is not valid"), file);
    app->setIcon(icon);  // every size of the game's icon
}

// ---------------------------------------------------------------- music

void TfmGame::sbMPlayClick()
{
    sound.musicSwitched();
}

void TfmGame::sbMSelectClick()
{
    auto& s = GameState;
    if (s.Paused)
        return;
    if (!sound.SoundReady) {
        desktop::messageBox(sound::GameSound::NoDeviceText, desktop::BoxCaption);
        return;
    }
    if (s.GameOn)
        sbPauseClick();
    const auto chosen = odMidi.execute();  // keeps the current directory
    if (!chosen) {
        // No test of GameOn is needed here or after the choice: sbPauseClick returns at once
        // without a game, and with one it ends the pause made above.
        sbPauseClick();
        return;
    }
    sound.musicChosen(*chosen);  // a failure ends the command here: the game stays paused
    sbPauseClick();
}

void TfmGame::showProgress()
{
    pbMidi->setValue(sound.progress());
    pbMidi->setVisible(sound.progressShown());
}

// ---------------------------------------------------------------- game over

void TfmGame::TestTable()
{
    // No value means a damaged table, which the player has been told of, and nothing is shown. A 0
    // means the score did not make the table, which is then shown with no row marked.
    const std::optional<int> row = windows::gameover::enterResult(GameState.Score, GameState.Lines, GameState.Level);
    if (!row)
        return;
    // The new row is marked only in a table that was written, and only in the
    // showing right after it.
    showTable(*row);
}

// ---------------------------------------------------------------- keyboard

void TfmGame::fastDrop()
{
    auto& s = GameState;
    sound.dropStarted();
    // Set before the interval is asked for, since cycle::interval works from the state.
    s.DropHeld = true;
    tZintra.setInterval(rules::cycle::interval(s));
}

void TfmGame::moveFigure(int d)
{
    // The batch spans both the erasing of the old cells and the drawing of the new ones; d is -1
    // for left and +1 for right.
    desktop::PaintBox::Batch batch(pbField);
    rules::cycle::moveFigure(GameState, d, cellErased(), cellDrawn());
}

void TfmGame::turnFigure()
{
    desktop::PaintBox::Batch batch(pbField);
    rules::cycle::turnFigure(GameState, cellErased(), cellDrawn());
}

void TfmGame::FormKeyDown(int& key, desktop::TShiftState shift)
{
    auto& s = GameState;
    if ((shift & desktop::ssAlt) && key == desktop::VK_RETURN) {
        centreOnScreen();
        // With the key set to 0 the switch below falls to its default, so Alt+Enter does not also
        // pause or start a game.
        key = 0;
    }
    const bool playing = s.GameOn && !s.Paused;
    switch (key) {
    case desktop::VK_BACK:
        desktop::Application::instance()->minimize();
        break;
    case desktop::VK_RETURN:
        if (s.GameOn)
            sbPauseClick();
        else
            sbNewGameClick();
        break;
    case desktop::VK_SPACE:
    case desktop::VK_DOWN:
        // A key held down repeats its key-down event; the test of DropHeld lets just the first one
        // start the drop and its sound.
        if (playing && !s.DropHeld)
            fastDrop();
        break;
    case desktop::VK_LEFT:
        if (playing)
            moveFigure(-1);
        break;
    case desktop::VK_RIGHT:
        if (playing)
            moveFigure(+1);
        break;
    case desktop::VK_UP:
        if (playing)
            turnFigure();
        break;
    case desktop::VK_F1:
        pbTitulClick();
        break;
    case desktop::VK_F2:
        sbSaveClick();
        break;
    case desktop::VK_F3:
        sbLoadClick();
        break;
    case desktop::VK_F4:
        sbNewGameClick();
        break;
    case desktop::VK_F5:
        sbPauseClick();
        break;
    case desktop::VK_F6:
        sbTableClick();
        break;
    case desktop::VK_F7:
        sbMSelectClick();
        break;
    case desktop::VK_F8:
        // Without a ready sound device F8 changes nothing, so the sign keeps matching EffectsOn.
        if (sound.SoundReady) {
            sound.effectsSwitched();
            sbSound->setVisible(!sound.EffectsOn);
        }
        break;
    case desktop::VK_F9:
        sbMPlayClick();
        break;
    case desktop::VK_F10:
        sbQuitClick();
        break;
    case desktop::VK_F11:
        fmBoss->showModal();
        break;
    case desktop::VK_F12:
        sbInitClick();
        break;
    default:
        break;
    }
}

void TfmGame::FormKeyUp(int& key, desktop::TShiftState)
{
    // With the option on, releasing either drop key returns the figure to its normal pace at once;
    // with it off, the release is ignored here and the drop goes on.
    if (fmNew->options().DropWhileKeyPressed && (key == desktop::VK_DOWN || key == desktop::VK_SPACE)) {
        GameState.DropHeld = false;
        tZintra.setInterval(rules::cycle::interval(GameState));
    }
}
