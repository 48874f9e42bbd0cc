#include "windows/Game_fm.h"

#include "core/codec/AnsiText.h"
#include "core/codec/Archive.h"
#include "core/codec/Settings.h"
#include "core/content/Layout.h"
#include "core/content/Members.h"
#include "core/rules/Cycle.h"
#include "core/rules/Glass.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "core/system/ProgramEnd.h"
#include "core/Version.h"
#include "desktop/Application.h"
#include "desktop/Caption.h"
#include "desktop/Desktop.h"
#include "desktop/EventBoundary.h"
#include "desktop/MessageBox.h"
#include "windows/About_fm.h"
#include "windows/Boss_fm.h"
#include "windows/GameOver.h"
#include "windows/Glyphs.h"
#include "windows/New_fm.h"
#include "windows/Pictures.h"
#include "windows/SaveLoad_fm.h"
#include "windows/Table_fm.h"

#include <QKeyEvent>
#include <QPainter>
#include <chrono>

using namespace platform;

TfmGame* fmGame = nullptr;

TfmGame::TfmGame(TGameState& state, GameSound& gameSound)
    : Form({Frame::Captioned, true, true}), GameState(state), sound(gameSound)
{
    setClientSize(251, 340);
    setFocusPolicy(Qt::StrongFocus);
    QWidget* c = client();

    pbTitul = new PaintBox(c);
    pbField = new PaintBox(c);
    sbMSelect = new SpeedButton(c);
    sbMPlay = new SpeedButton(c);
    pbMidi = new QProgressBar(c);
    Bevel3 = new Bevel(c);
    lbScore = new Label(c, QStringLiteral("0"));
    Bevel2 = new Bevel(c);
    lbLines = new Label(c, QStringLiteral("0"));
    Bevel1 = new Bevel(c);
    lbLevel = new Label(c, QStringLiteral("0"));
    Bevel11 = new Bevel(c);
    for (auto& b : sbNext) {
        b = new SpeedButton(c);
        b->setFlat(true);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->resize(15, 15);
    }
    sbNewGame = new SpeedButton(c);
    sbPause = new SpeedButton(c);
    sbTable = new SpeedButton(c);
    sbSave = new SpeedButton(c);
    sbLoad = new SpeedButton(c);
    sbQuit = new SpeedButton(c);
    sbSound = new SpeedButton(c);
    sbInit = new SpeedButton(c);

    pbTitul->setToolTip(QStringLiteral("Press F1 for help"));
    sbMSelect->setToolTip(QStringLiteral("Select music for play (F7)"));
    sbMPlay->setToolTip(QStringLiteral("Pause/Play (F9)"));
    pbMidi->setToolTip(QStringLiteral("Music in progress"));
    sbNewGame->setToolTip(QStringLiteral("New game (F4)"));
    sbPause->setToolTip(QStringLiteral("Pause game (F5)"));
    sbTable->setToolTip(QStringLiteral("Zintra TOP 10!!! (F6)"));
    sbSave->setToolTip(QStringLiteral("Save game (F2)"));
    sbLoad->setToolTip(QStringLiteral("Load/Erase game (F3)"));
    sbQuit->setToolTip(QStringLiteral("Quit (F10)"));
    sbSound->setToolTip(QStringLiteral("Sound On/Off (F8)"));
    sbInit->setToolTip(QStringLiteral("Reset game (F12)"));

    sbNewGame->setGlyph(glyphs::newGame());
    sbPause->setGlyph(glyphs::pause());
    sbTable->setGlyph(glyphs::table());
    sbSave->setGlyph(glyphs::save());
    sbLoad->setGlyph(glyphs::load());
    sbQuit->setGlyph(glyphs::quit());
    sbSound->setGlyph(glyphs::soundOff());
    sbSound->setEnabled(false);
    sbInit->setGlyph(glyphs::reset());
    sbMSelect->setGlyph(glyphs::musicSelect());
    sbMPlay->setGlyph(glyphs::musicPlay());

    pbMidi->setRange(0, 100);
    pbMidi->setValue(0);
    pbMidi->setTextVisible(false);

    // Yellow figures on the counters' picture; a label paints no background.
    // A palette rather than a style sheet, which would put Qt's style-sheet
    // style (parsed rules, slower to set up and to paint) in front of the
    // window's own.
    for (Label* l : {lbScore, lbLines, lbLevel}) {
        l->setAlignment(Qt::AlignCenter);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, QColor(0xf7, 0xd2, 0x3e));
        l->setPalette(palette);
    }

    odMidi.title = QStringLiteral("Select file for play...");
    odMidi.filter = QStringLiteral("MIDI files (*.mid)|*.mid|All files (*.*)|*.*");
    odMidi.defaultExtension = QStringLiteral("mid");

    pbTitul->onPaint = [this] { pbTitulPaint(); };
    pbTitul->onClick = [this] { setFocus(); };
    pbField->onPaint = [this] { pbFieldPaint(); };
    platform::connectHandler(sbNewGame, &QAbstractButton::clicked, this, &TfmGame::sbNewGameClick);
    platform::connectHandler(sbPause, &QAbstractButton::clicked, this, &TfmGame::sbPauseClick);
    platform::connectHandler(sbTable, &QAbstractButton::clicked, this, &TfmGame::sbTableClick);
    platform::connectHandler(sbSave, &QAbstractButton::clicked, this, &TfmGame::sbSaveClick);
    platform::connectHandler(sbLoad, &QAbstractButton::clicked, this, &TfmGame::sbLoadClick);
    platform::connectHandler(sbQuit, &QAbstractButton::clicked, this, &TfmGame::sbQuitClick);
    platform::connectHandler(sbInit, &QAbstractButton::clicked, this, &TfmGame::sbInitClick);
    platform::connectHandler(sbMPlay, &QAbstractButton::clicked, this, &TfmGame::sbMPlayClick);
    platform::connectHandler(sbMSelect, &QAbstractButton::clicked, this, &TfmGame::sbMSelectClick);
    tZintra.onTimer = [this] { tZintraTimer(); };
    sound.onProgress = [this] { showProgress(); };
    keys_.onKeyDown = [this](int& key, TShiftState shift) { FormKeyDown(key, shift); };
    keys_.onKeyUp = [this](int& key, TShiftState shift) { FormKeyUp(key, shift); };
}

TfmGame::~TfmGame()
{
    sound.onProgress = nullptr;
}

// ---------------------------------------------------------------- creation

void TfmGame::FormCreate()
{
    // Each step below reports its own failure and start-up goes on, so that the
    // game stays playable with what could be loaded.
    auto* caption = new TMSOfficeCaption(this);
    caption->setColour(Qt::red);
    setCaption(QStringLiteral(" ZINTRA Classic"));
    pbMidi->hide();

    if (!fileExists(archive::FileName))
        endProgram(QStringLiteral("ZINTRA WARNING"), QStringLiteral("ZINTRA can't start. Data file not found..."), true);

    bool placed = false;
    if (fileExists(settings::FileName))
        runHandler([&] {
            const TSettingsRecord r = settings::read();
            // A position that would leave the caption bar on no screen (another
            // monitor, a damaged file) is not taken: the window is centred.
            if (reachableAt(r.Top, r.Left)) {
                moveTo(r.Top, r.Left);
                placed = true;
            }
            sound.EffectsOn = r.EffectsOn;
            sound.MusicOn = r.MusicOn;
            BossOptions = settings::bossOptions(r);
        });
    if (!placed)
        centreOnScreen();

    if (sound.EffectsOn)
        sbSound->hide();

    layOut();

    const std::pair<MediaPlayer*, QString> players[] = {
        {&sound.mpMidi, member::Music}, {&sound.mpBoom, member::Boom}, {&sound.mpDown, member::Down},
        {&sound.mpTable, member::Table}, {&sound.mpCong, member::Cong}, {&sound.mpLine, member::Line}};
    for (const auto& [player, name] : players)
        runHandler([&] { player->FileName = ExpandFile(name); });
    sound.opened();

    EnableButtons();
    ShowNumbers();
    const int e = sbNext[0]->height();
    for (auto* b : sbNext)
        b->resize(e, e);
    PreviewCell = e;
    for (int f = 0; f < FigureCount; ++f) {
        PreviewOffsets[size_t(f)] = {
            std::int8_t((Bevel11->width() - 4 - FigureSizes[size_t(f)].width * e) / 2),
            std::int8_t((Bevel11->height() - 6 - FigureSizes[size_t(f)].height * e) / 2)};
    }

    loadPictures();
    sound.started();

    auto* app = Application::instance();
    app->onMinimize = [this] { AppMinimize(); };
    app->onRestore = [this] { AppRestore(); };
    app->onDeactivate = [this] { AppDeactivate(); };
}

void TfmGame::layOut()
{
    const bool tall = outerSize().height() >= 368;
    setFixedSize(257, tall ? 370 : 365);
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPointSize(tall ? 7 : 8);
    labelFont.setBold(true);
    for (Label* l : {lbScore, lbLines, lbLevel})
        l->setFont(labelFont);

    pbTitul->setGeometry(QRect(QPoint(0, 0), member::TitleSize));
    pbField->setGeometry(layout::Field);
    sbMSelect->setGeometry(layout::MusicSelect);
    sbMPlay->setGeometry(layout::MusicPlay);
    pbMidi->setGeometry(layout::MusicProgress);
    Bevel3->setGeometry(layout::ScoreBevel);
    lbScore->setGeometry(layout::counterLabel(layout::ScoreBevel));
    Bevel2->setGeometry(layout::LinesBevel);
    lbLines->setGeometry(layout::counterLabel(layout::LinesBevel));
    Bevel1->setGeometry(layout::LevelBevel);
    lbLevel->setGeometry(layout::counterLabel(layout::LevelBevel));
    Bevel11->setGeometry(layout::Preview);
    sbNewGame->setGeometry(layout::NewGameButton);
    sbPause->setGeometry(layout::PauseButton);
    sbTable->setGeometry(layout::TableButton);
    sbSave->setGeometry(layout::SaveButton);
    sbLoad->setGeometry(layout::LoadButton);
    sbQuit->setGeometry(layout::QuitButton);
    sbSound->setGeometry(layout::SoundButton);
    sbInit->setGeometry(layout::ResetButton);
    pbTitul->lower();
}

void TfmGame::loadPictures()
{
    pictures::loadAll();
    pbTitul->invalidate();
}

// ---------------------------------------------------------------- closing

void TfmGame::FormClose()
{
    tZintra.setEnabled(false);
    sound.closing();
    // The working files go; a file already gone or not deletable is passed over
    // quietly, so that the close goes on. Only the icon's deletion, and the
    // settings below, report a failure.
    ignoringErrors([] { removeFile(archive::PictureWorkingFile); });
    runHandler([] {
        if (fileExists(archive::IconWorkingFile))
            removeFile(archive::IconWorkingFile);
    });
    sound.closed();
    for (int n = 0; n < archive::SoundWorkingFiles; ++n)
        ignoringErrors([n] { removeFile(archive::soundWorkingFile(n)); });
    ignoringErrors([] { removeFile(archive::MusicWorkingFile); });
    runHandler([this] {
        settings::write(settings::fromGame(top(), left(), sound.EffectsOn, sound.MusicOn, fmBoss->options()));
    });
}

// ---------------------------------------------------------------- glass and figures

void TfmGame::FDraw()
{
    PaintBox::Batch batch(pbField);
    ::FDraw(GameState, cellDrawn());
}

CellCallback TfmGame::cellDrawn()
{
    return [this](int c, int r) { DrawRect(FieldOriginX + CellSize * c, FieldOriginY + CellSize * r); };
}

CellCallback TfmGame::cellErased()
{
    return [this](int c, int r) { EraseRect(FieldOriginX + CellSize * c, FieldOriginY + CellSize * r); };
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
        fmNew->showModal();
        if (fmNew->tag == TfmNew::Cancelled) {
            if (s.GameOn)
                sbPauseClick();
            return;
        }
        sbInitClick();
        const auto seed = injectedSeed_.value_or(
            std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
        injectedSeed_.reset();
        random_.seed(seed);
        cycle::newGame(s, fmNew->options(), random_, std::exchange(injectedFigures_, std::nullopt));
        ShowNumbers();
        setIntervalFromLevel();
    }
    cycle::enterPlay(s, fmNew->options(), random_);
    EnableButtons();
    pbFieldPaint();
    ShowNext();
    if (resumed)
        cycle::placeResumedFigure(s);
    FDraw();
    tZintra.setEnabled(true);
    // A new game's figure enters with a tick at once; a resumed one is in place.
    if (!resumed)
        tZintraTimer();
}

void TfmGame::sbInitClick()
{
    auto& s = GameState;
    if (s.Paused)
        sbPauseClick();
    tZintra.setEnabled(false);
    s.GameOn = false;
    s.DropHeld = false;  // a drop held at the reset does not carry into the next game
    EnableButtons();
    s.Level = 0;
    VarInit();
    for (auto* b : sbNext)
        b->setFlat(true);
    pbField->hide();
}

void TfmGame::sbPauseClick()
{
    auto& s = GameState;
    if (!s.GameOn)
        return;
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

void TfmGame::tZintraTimer()
{
    auto& s = GameState;
    cycle::TickOutcome outcome;
    {
        PaintBox::Batch batch(pbField);
        outcome = cycle::tick(s, fmNew->options(), random_, cellErased(), cellDrawn());
    }
    sound.ticked(outcome);
    if (outcome.landed()) {
        tZintra.setInterval(cycle::interval(s));
        // The glass as the landing left it, also when the game is over: the
        // result and the TOP10 table show over it.
        drawGlass();
    }
    if (outcome.kind == cycle::TickOutcome::Kind::GameOver) {
        tZintra.setEnabled(false);
        // A table that cannot be read or written is reported; the game is
        // reset all the same, as after every game over.
        runHandler([this] { TestTable(); });
        sbInitClick();
        return;
    }
    if (outcome.landed()) {
        ShowNext();
        ShowNumbers();
    }
}

void TfmGame::sbTableClick()
{
    if (GameState.Paused)
        return;
    if (GameState.GameOn)
        sbPauseClick();
    fmTable->showModal();
    if (GameState.GameOn)
        sbPauseClick();
}

void TfmGame::sbSaveClick()
{
    if (GameState.Paused || !GameState.GameOn)
        return;
    sbPauseClick();
    fmLoadSave->tag = TfmLoadSave::SaveInto;
    fmLoadSave->options = fmNew->options();
    fmLoadSave->gameInterval = tZintra.interval();
    fmLoadSave->showModal();
    sbPauseClick();
}

void TfmGame::sbLoadClick()
{
    if (GameState.Paused)
        return;
    const bool saveEnabled = sbSave->isEnabled();
    if (GameState.GameOn)
        sbPauseClick();
    fmLoadSave->tag = TfmLoadSave::LoadFrom;
    fmLoadSave->options = fmNew->options();
    fmLoadSave->showModal();
    if (GameState.GameLoaded)
        fmNew->setOptions(fmLoadSave->options);
    if (GameState.GameOn)
        sbPauseClick();
    sbSave->setEnabled(saveEnabled);
    if (GameState.GameLoaded)
        sbNewGameClick();
}

void TfmGame::pbTitulClick()
{
    const bool paused = GameState.GameOn && !GameState.Paused;
    if (paused)
        sbPauseClick();
    fmAbout->showModal();
    if (paused)
        sbPauseClick();
}

void TfmGame::sbQuitClick()
{
    close();
}

void TfmGame::AppDeactivate()
{
    if (GameState.GameOn && !GameState.Paused)
        sbPauseClick();
}

void TfmGame::AppMinimize()
{
    if (!fmBoss->cbEnabled->isChecked())
        return;
    auto* app = Application::instance();
    app->setTitle(fmBoss->eText->text());
    // A file that cannot be read or is not an icon leaves the icon as it was.
    // Read once for each file chosen, not at every boss key.
    const QString file = fmBoss->eName->text();
    if (file != disguiseIconFile_) {
        disguiseIcon_ = readIconFile(file);
        disguiseIconFile_ = file;
    }
    if (!disguiseIcon_.isNull())
        app->setIcon(disguiseIcon_);
}

void TfmGame::AppRestore()
{
    if (!fmBoss->cbEnabled->isChecked())
        return;
    auto* app = Application::instance();
    app->setTitle(version::ProgramTitle);
    const QString file = ExpandFile(member::Icon);
    const QIcon icon = readIconFile(file);
    if (icon.isNull())
        throw IoError(QStringLiteral("Icon image is not valid"), file);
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
        messageBox(GameSound::NoDeviceText, QStringLiteral("ZINTRA"));
        return;
    }
    if (s.GameOn)
        sbPauseClick();
    const auto chosen = odMidi.execute();  // keeps the current directory
    if (!chosen) {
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
    const std::optional<int> row = gameover::enterResult(GameState.Score, GameState.Lines, GameState.Level);
    if (!row)
        return;
    // The new row is marked only in a table that was written, and only in the
    // showing right after it.
    fmTable->enteredRow = *row;
    try {
        sbTableClick();
    } catch (...) {
        fmTable->enteredRow = 0;
        throw;
    }
    fmTable->enteredRow = 0;
}

// ---------------------------------------------------------------- drawing

void TfmGame::DrawRect(int x, int y)
{
    DrawRect(x, y, GameState.FigColor);
}

void TfmGame::DrawRect(int x, int y, int colour)
{
    const QImage& picture = CellPictures[size_t(colour >= 1 && colour <= PlainColour ? colour : PlainColour)];
    pbField->draw([&](QPainter& p) { p.drawImage(x, y, picture); });
}

void TfmGame::EraseRect(int x, int y)
{
    pbField->draw([&](QPainter& p) { p.drawImage(x, y, CellPictures[0]); });
}

void TfmGame::pbFieldPaint()
{
    auto& s = GameState;
    if (!s.GameOn) {
        pbField->hide();
        return;
    }
    if (s.Paused) {
        pbField->draw([](QPainter& p) { p.drawImage(0, 0, CellPictures[PausePicture]); });
        return;
    }
    drawGlass();
}

void TfmGame::drawGlass()
{
    const auto& s = GameState;
    pbField->show();
    PaintBox::Batch batch(pbField);
    // Above the cells the title picture shows through, also where the pause
    // picture covered it before.
    pbField->draw([&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(0, 0, pbField->width(), FieldOriginY, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    });
    for (int r = 0; r < GlassRows; ++r)
        for (int c = 0; c < GlassColumns; ++c) {
            const int x = FieldOriginX + CellSize * c;
            const int y = FieldOriginY + CellSize * r;
            if (s.cell(c, r) != 0)
                DrawRect(x, y, s.cell(c, r));
            else
                EraseRect(x, y);
        }
}

void TfmGame::pbTitulPaint()
{
    pbTitul->draw([](QPainter& p) { p.drawImage(0, 0, TitlePicture); });
}

void TfmGame::ShowNext()
{
    if (!fmNew->options().ShowNextFigure) {
        for (auto* b : sbNext)
            b->setFlat(true);
        return;
    }
    const auto& s = GameState;
    const int figure = std::clamp<int>(s.NextFig, 0, 6);
    const PreviewOffset o = PreviewOffsets[size_t(figure)];
    for (int k = 0; k < 4; ++k) {
        const TFigCell cell = FigureTable[size_t(figure)][0][size_t(k)];
        sbNext[size_t(k)]->move(Bevel11->x() + 2 + o.x + cell.dx * PreviewCell,
                                Bevel11->y() + 3 + o.y + cell.dy * PreviewCell);
        sbNext[size_t(k)]->setFlat(false);
        sbNext[size_t(k)]->raise();
    }
}

void TfmGame::ShowNumbers()
{
    lbScore->setCaption(QString::number(GameState.Score));
    lbLines->setCaption(QString::number(GameState.Lines));
    lbLevel->setCaption(QString::number(GameState.Level));
}

// ---------------------------------------------------------------- keyboard

bool TfmGame::event(QEvent* e)
{
    // Keys that Qt would take for shortcuts or focus moves reach the game.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return Form::event(e);
}

void TfmGame::keyPressEvent(QKeyEvent* event)
{
    keys_.press(event);
}

void TfmGame::keyReleaseEvent(QKeyEvent* event)
{
    keys_.release(event);
}

void TfmGame::fastDrop()
{
    auto& s = GameState;
    sound.dropStarted();
    s.DropHeld = true;
    tZintra.setInterval(cycle::interval(s));
}

void TfmGame::moveFigure(int d)
{
    PaintBox::Batch batch(pbField);
    cycle::moveFigure(GameState, d, cellErased(), cellDrawn());
}

void TfmGame::turnFigure()
{
    PaintBox::Batch batch(pbField);
    cycle::turnFigure(GameState, cellErased(), cellDrawn());
}

void TfmGame::FormKeyDown(int& key, TShiftState shift)
{
    auto& s = GameState;
    if ((shift & ssAlt) && key == VK_RETURN) {
        centreOnScreen();
        key = 0;
    }
    const bool playing = s.GameOn && !s.Paused;
    switch (key) {
    case VK_BACK:
        Application::instance()->minimize();
        break;
    case VK_RETURN:
        if (s.GameOn)
            sbPauseClick();
        else
            sbNewGameClick();
        break;
    case VK_SPACE:
    case VK_DOWN:
        if (playing && !s.DropHeld)
            fastDrop();
        break;
    case VK_LEFT:
        if (playing)
            moveFigure(-1);
        break;
    case VK_RIGHT:
        if (playing)
            moveFigure(+1);
        break;
    case VK_UP:
        if (playing)
            turnFigure();
        break;
    case VK_F1: pbTitulClick(); break;
    case VK_F2: sbSaveClick(); break;
    case VK_F3: sbLoadClick(); break;
    case VK_F4: sbNewGameClick(); break;
    case VK_F5: sbPauseClick(); break;
    case VK_F6: sbTableClick(); break;
    case VK_F7: sbMSelectClick(); break;
    case VK_F8:
        if (sound.SoundReady) {
            sound.effectsSwitched();
            sbSound->setVisible(!sound.EffectsOn);
        }
        break;
    case VK_F9: sbMPlayClick(); break;
    case VK_F10: sbQuitClick(); break;
    case VK_F11: fmBoss->showModal(); break;
    case VK_F12: sbInitClick(); break;
    default: break;
    }
}

void TfmGame::FormKeyUp(int& key, TShiftState)
{
    if (fmNew->options().DropWhileKeyPressed && (key == VK_DOWN || key == VK_SPACE)) {
        GameState.DropHeld = false;
        tZintra.setInterval(cycle::interval(GameState));
    }
}
