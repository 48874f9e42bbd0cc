// The game window played through the headless driver: the tick's steps, scoring
// and levels, game over, fast drop, pause and the dialog rules, drawing
// positions and the New game dialog.

#include "GuiTest.h"

#include "DriverScript.h"
#include "core/codec/Top10.h"
#include "core/rules/Glass.h"
#include "desktop/Seams.h"
#include "windows/About_fm.h"
#include "windows/Boss_fm.h"
#include "windows/Final_fm.h"
#include "windows/Game_fm.h"
#include "windows/Name_fm.h"
#include "windows/New_fm.h"
#include "windows/Pictures.h"
#include "windows/SaveLoad_fm.h"
#include "windows/SavedName_fm.h"
#include "windows/Table_fm.h"

#include <QScreen>
#include <QWindow>
#include <SDL.h>

class TestGame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void fourRowsScore_data();
    void fourRowsScore();
    void levelRise_data();
    void levelRise();
    void gameOverStillCountsRemovedRows();
    void playedFromAController();
    void controllerByGameState_data();
    void controllerByGameState();
    void everyLevelFromAController_data();
    void everyLevelFromAController();
    void bLeavesEachDialog_data();
    void bLeavesEachDialog();
    void blockedEntry();
    void fastDrop_data();
    void fastDrop();
    void aHeldDropEndsWithTheGame_data();
    void aHeldDropEndsWithTheGame();
    void movesAndTurnsAtTheWalls();
    void pauseAroundDialogs_data();
    void pauseAroundDialogs();
    void deactivation();
    void pauseAndReset();
    void drawingPositions();
    void titlePicture();
    void noImagePluginsButTheIcons();
    void previewPositions_data();
    void previewPositions();
    void newGameDialog();
    void colourChoice();
    void altEnterCentres();
    void effectsSwitch();
    void realKeyEventsReachTheGame();

private:
    QStringList run(const QStringList& script);
    void startGame(int current, int next, const QStringList& options = {});
    void tap(const QString& button);
    QTemporaryDir dir_;
    std::unique_ptr<sim::Driver> driver_;
    QStringList output_;
};

QStringList TestGame::run(const QStringList& script)
{
    return guitest::runScript(*driver_, output_, script);
}

// A press and a release of a button of controller 0, each delivered. SDL
// holds back a release of Guide that comes sooner than 200 ms after its
// press; Guide acts on its press, and is let go of when the controller is
// pulled out.
void TestGame::tap(const QString& button)
{
    QVERIFY(!driver_->run(QStringLiteral("pad press 0 ") + button));
    if (button != QLatin1String("guide"))
        QVERIFY(!driver_->run(QStringLiteral("pad release 0 ") + button));
}

namespace {

// What the player sees of the game: hidden or shown, and no game, a paused
// or a running one.
QString gameSeen()
{
    const auto& s = fmGame->GameState;
    return QStringLiteral("%1, %2")
        .arg(desktop::Application::instance()->isMinimized() ? "hidden" : "shown")
        .arg(!s.GameOn      ? "no game"
                 : s.Paused ? "paused"
                            : "running");
}

// The captions of the windows the driver printed.
QString windowsIn(const QStringList& output)
{
    QStringList captions;
    for (const QString& line : output)
        if (line.startsWith(QLatin1String("window ")))
            captions << line.mid(7).section(QLatin1Char(':'), 0, 0);
    return captions.isEmpty() ? QStringLiteral("no window") : captions.join(QStringLiteral(", "));
}

// Counts the platform's reports of a window's state. The offscreen platform,
// like a window manager, tells a window's new state back a moment after it
// was set; a report that comes after a later change would undo that change.
class StateReports : public QObject {
public:
    explicit StateReports(QWindow* window) : window_(window) { window_->installEventFilter(this); }
    ~StateReports() override { window_->removeEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            ++count_;
        return false;
    }

private:
    QWindow* window_;
    int count_ = 0;
};

// Sees SDL's releases of the Guide button from its making to its end. SDL
// holds a release of Guide back until a quarter second after the press (so
// that a program polling slowly still sees the press), and until then takes
// another press for the same one.
class GuideReleases {
public:
    GuideReleases() { SDL_AddEventWatch(watch, &seen_); }
    ~GuideReleases() { SDL_DelEventWatch(watch, &seen_); }
    GuideReleases(const GuideReleases&) = delete;
    GuideReleases& operator=(const GuideReleases&) = delete;

    // The game's controllers polled until SDL has let a release through.
    bool await()
    {
        auto& gamepad = desktop::Application::instance()->gamepad();
        return QTest::qWaitFor(
            [&] {
                gamepad.poll();
                return seen_ > 0;
            },
            10000);
    }

private:
    static int watch(void* seen, SDL_Event* event)
    {
        if (event->type == SDL_CONTROLLERBUTTONUP && event->cbutton.button == SDL_CONTROLLER_BUTTON_GUIDE)
            ++*static_cast<int*>(seen);
        return 1;
    }
    int seen_ = 0;
};

}  // namespace

void TestGame::startGame(int current, int next, const QStringList& options)
{
    // Each case starts from a fresh state.
    run({"key F12"});
    fmGame->GameState = TGameState{};
    run(QStringList{"seed 7", "level 1", "option next on", "option colors on", "option random off",
                    "option dropkey off"} +
        options + QStringList{QStringLiteral("new %1 %2").arg(current).arg(next)});
}

void TestGame::initTestCase()
{
    guitest::enterWorkDir(dir_);
    driver_ = std::make_unique<sim::Driver>(*desktop::Application::instance(),
                                            [this](const QString& line) { output_ << line; });
}

void TestGame::init()
{
    QFile::remove(codec::top10::FileName);
}

void TestGame::fourRowsScore_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<int>("score");
    QTest::newRow("preview on: 4 x 90 + 10") << true << 370;
    QTest::newRow("preview off: 4 x 92 + 12") << false << 380;
}

void TestGame::fourRowsScore()
{
    QFETCH(bool, preview);
    QFETCH(int, score);
    startGame(1, 0, {preview ? "option next on" : "option next off"});
    QCOMPARE(fmGame->GameState.FigRow, 0);  // the new game's first tick ran at once
    run({"row 12 .7777777", "row 13 .7777777", "row 14 .7777777", "row 15 .7777777", "key Up", "key Left", "key Left",
         "key Left", "tick 14"});
    QCOMPARE(fmGame->GameState.FigRow, 14);
    QCOMPARE(fmGame->GameState.Score, 0);
    run({"tick"});
    QCOMPARE(fmGame->GameState.Score, score);
    QCOMPARE(fmGame->GameState.Lines, 4);
    QCOMPARE(fmGame->GameState.LevelLines, 4);
    for (int r = 2; r < 16; ++r)
        for (int c = 0; c < 8; ++c)
            QCOMPARE(int(fmGame->GameState.cell(c, r)), 0);
    // the square entered at its column 3 in row 0
    QCOMPARE(int(fmGame->GameState.CurFig), 0);
    QCOMPARE(fmGame->GameState.FigCol, 3);
    QCOMPARE(int(fmGame->GameState.cell(3, 0)), 3);
}

void TestGame::levelRise_data()
{
    QTest::addColumn<int>("levelLinesBefore");
    QTest::addColumn<int>("fullRows");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("levelLines");
    QTest::addColumn<int>("interval");
    QTest::newRow("20 rows: no rise yet") << 19 << 1 << 1 << 20 << 1485;
    QTest::newRow("the 21st row rises") << 20 << 1 << 2 << 0 << 1320;
    QTest::newRow("19 and four rows: one rise, surplus dropped") << 19 << 4 << 2 << 0 << 1320;
}

void TestGame::levelRise()
{
    QFETCH(int, levelLinesBefore);
    QFETCH(int, fullRows);
    QFETCH(int, level);
    QFETCH(int, levelLines);
    QFETCH(int, interval);
    startGame(1, 0);
    fmGame->GameState.LevelLines = levelLinesBefore;
    QStringList script;
    for (int r = 16 - fullRows; r < 16; ++r)
        script << QStringLiteral("row %1 .7777777").arg(r);
    run(script + QStringList{"key Up", "key Left", "key Left", "key Left", "tick 15"});
    QCOMPARE(fmGame->GameState.Level, level);
    QCOMPARE(fmGame->GameState.LevelLines, levelLines);
    QCOMPARE(fmGame->tZintra.interval(), interval);
    // the landing scored at the level before the rise
    QCOMPARE(fmGame->GameState.Score, fullRows * 90 + 10);
}

void TestGame::gameOverStillCountsRemovedRows()
{
    startGame(1, 0);
    // The falling figure stands in the glass: the row is set after it moved away.
    const QStringList out = run({"row 15 .7777777", "key Up", "key Left", "key Left", "key Left", "row 0 7...1...",
                                 "next 0", "tick 15", "dump"});
    QCOMPARE(out.mid(0, 4),
             (QStringList{"window FINAL: |Score: 90|Lines: 1|Level: 1",
                          "window TOP10: Zintra TOP10 file not found. File recreated.",
                          "window TOP10: Enter Your name, please:",
                          "window The table of records: >>Sim 90|<empty> 0|<empty> 0|<empty> 0|<empty> 0|<empty> 0|"
                          "<empty> 0|<empty> 0|<empty> 0|<empty> 0"}));
    // reset afterwards: counters 0, timer off, field hidden, the glass kept
    QVERIFY(out.contains("score 0 lines 0 level 0 levellines 0"));
    QVERIFY(out.contains("gameon 0 paused 0 dropheld 0 timer off interval 1485"));
    QVERIFY(!fmGame->pbField->isVisible());
    QCOMPARE(int(fmGame->GameState.cell(4, 1)), 1);
    QCOMPARE(fmTable->enteredRow(), 0);
    for (auto* b : fmGame->sbNext)
        QVERIFY(b->flat());
}

void TestGame::blockedEntry()
{
    // Which entries are blocked is the rule's (tst_cycle); the window's part is
    // to end the game it says is over: the result shows and the game stops.
    // The square moves to the left wall and lands on row 2; the bar finds
    // column 2 of rows 0 and 1 taken.
    startGame(0, 1);
    const QStringList out = run({"key Left", "key Left", "key Left", "row 0 ..1.....", "row 1 ..1.....",
                                 "row 2 11......", "name Tester", "tick"});
    QVERIFY(!fmGame->GameState.GameOn);
    QVERIFY(!fmGame->tZintra.enabled());
    QVERIFY(out.filter(QRegularExpression("^window FINAL: ")).size() == 1);
}

void TestGame::fastDrop_data()
{
    QTest::addColumn<bool>("dropKey");
    QTest::addColumn<int>("level");
    QTest::newRow("drop to the bottom, 1 point a row") << false << 1;
    QTest::newRow("drop while the key is held") << true << 10;
}

void TestGame::fastDrop()
{
    QFETCH(bool, dropKey);
    QFETCH(int, level);
    startGame(0, 0, {QStringLiteral("level %1").arg(level), dropKey ? "option dropkey on" : "option dropkey off"});
    const int levelInterval = rules::levelInterval(level);
    run({"keydown Space"});
    QVERIFY(fmGame->GameState.DropHeld);
    QCOMPARE(fmGame->tZintra.interval(), 30);
    run({"keydown Space", "keydown Down", "tick 5"});  // auto-repeat while a drop runs: ignored
    QCOMPARE(fmGame->GameState.Score, dropKey ? 0 : 5);
    if (dropKey) {
        run({"keyup Space"});
        QVERIFY(!fmGame->GameState.DropHeld);
        QCOMPARE(fmGame->tZintra.interval(), levelInterval);
        return;
    }
    run({"keyup Space"});  // the release changes nothing with this option off
    QVERIFY(fmGame->GameState.DropHeld);
    QCOMPARE(fmGame->tZintra.interval(), 30);
    run({"tick 10"});  // rows 6..14, then the landing
    QVERIFY(!fmGame->GameState.DropHeld);
    QCOMPARE(fmGame->tZintra.interval(), levelInterval);
    QCOMPARE(fmGame->GameState.Score, 5 + 9 + rules::figureScore(level, 0));
    run({"keydown Space"});  // the held key's next repeat starts a new drop
    QVERIFY(fmGame->GameState.DropHeld);
}

void TestGame::aHeldDropEndsWithTheGame_data()
{
    // Space pressed, then the game left before the figure lands: the next
    // figure must not fall fast, nor score a point a step.
    QTest::addColumn<QStringList>("leave");
    QTest::newRow("reset") << QStringList{"key F12"};
    QTest::newRow("a new game") << QStringList{"new 0 0"};
    QTest::newRow("a load") << QStringList{"load 1"};
}

void TestGame::aHeldDropEndsWithTheGame()
{
    QFETCH(QStringList, leave);
    startGame(0, 0, {"level 1", "option dropkey off"});
    run({"save 1 Held"});
    run({"keydown Space", "tick 2"});
    QVERIFY(fmGame->GameState.DropHeld);
    run(leave);
    QVERIFY(!fmGame->GameState.DropHeld);
    if (!fmGame->GameState.GameOn) {  // reset: the next game starts clean too
        run({"new 0 0"});
        QVERIFY(!fmGame->GameState.DropHeld);
    }
    QCOMPARE(fmGame->tZintra.interval(), rules::levelInterval(fmGame->GameState.Level));
    const int score = fmGame->GameState.Score;
    run({"tick"});
    QCOMPARE(fmGame->GameState.Score, score);  // a fall step at level speed scores nothing
    run({"keyup Space"});
}

void TestGame::movesAndTurnsAtTheWalls()
{
    startGame(0, 0);
    run({"key Left", "key Left", "key Left", "key Left"});
    QCOMPARE(fmGame->GameState.FigCol, 0);
    run({"key Ctrl+Right", "key Right", "key Right", "key Right", "key Right", "key Right", "key Right"});
    QCOMPARE(fmGame->GameState.FigCol, 6);  // the square touches column 7
    const auto cells = fmGame->GameState.FigCells;
    run({"key Up"});
    QCOMPARE(fmGame->GameState.FigCells, cells);
    QCOMPARE(int(fmGame->GameState.cell(7, 0)), 3);  // drawn again where it was
    run({"key F5", "key Left", "key Space"});  // nothing while paused
    QCOMPARE(fmGame->GameState.FigCol, 6);
    QVERIFY(!fmGame->GameState.DropHeld);
}

void TestGame::pauseAroundDialogs_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("pausedBefore");
    QTest::addColumn<QString>("window");  // empty: no window opens
    QTest::addColumn<bool>("pausedAfter");
    QTest::newRow("TOP10 during a game") << "F6" << false << "window The table of records" << false;
    QTest::newRow("TOP10 while paused") << "F6" << true << "" << true;
    QTest::newRow("save during a game") << "F2" << false << "window Save game" << false;
    QTest::newRow("save while paused") << "F2" << true << "" << true;
    QTest::newRow("load during a game") << "F3" << false << "window Load game" << false;
    QTest::newRow("load while paused") << "F3" << true << "" << true;
    QTest::newRow("About during a game") << "F1" << false << "window  About ZINTRA Classic" << false;
    QTest::newRow("About while paused stays paused") << "F1" << true << "window  About ZINTRA Classic" << true;
    QTest::newRow("New game while paused") << "F4" << true << "" << true;
    QTest::newRow("Boss options do not pause") << "F11" << false << "window Boss options" << false;
}

void TestGame::pauseAroundDialogs()
{
    QFETCH(QString, key);
    QFETCH(bool, pausedBefore);
    QFETCH(QString, window);
    QFETCH(bool, pausedAfter);
    startGame(0, 0);
    if (pausedBefore)
        run({"key F5"});
    const auto out = run({"key " + key});
    if (window.isEmpty())
        QVERIFY2(out.isEmpty(), qPrintable(out.join('\n')));
    else
        QVERIFY2(std::any_of(out.begin(), out.end(), [&](const QString& l) { return l.startsWith(window + ":"); }),
                 qPrintable(out.join('\n')));
    QCOMPARE(fmGame->GameState.Paused, pausedAfter);
    QVERIFY(fmGame->GameState.GameOn);
    QCOMPARE(fmGame->tZintra.enabled(), !pausedAfter);
    QCOMPARE(fmGame->sbSave->isEnabled(), !pausedAfter);
}

void TestGame::deactivation()
{
    run({"key F12", "deactivate"});
    QVERIFY(!fmGame->GameState.GameOn);
    startGame(0, 0);
    run({"deactivate"});
    QVERIFY(fmGame->GameState.Paused);
    run({"deactivate"});  // coming back does not resume; another deactivation changes nothing
    QVERIFY(fmGame->GameState.Paused);
}

void TestGame::pauseAndReset()
{
    startGame(0, 0);
    run({"key F5"});
    QVERIFY(fmGame->GameState.Paused);
    QVERIFY(!fmGame->tZintra.enabled());
    QVERIFY(!fmGame->sbNewGame->isEnabled());
    QVERIFY(fmGame->sbPause->isEnabled());
    // while paused the field shows the pause picture
    QCOMPARE(fmGame->pbField->surface().pixel(72, 144), CellPictures[PausePicture].pixel(72, 144));
    run({"key Enter"});  // Enter toggles the pause during a game
    QVERIFY(!fmGame->GameState.Paused);
    // Nothing of the pause picture stays, not even in the row above the cells.
    for (int x : {0, 72, 143})
        QCOMPARE(qAlpha(fmGame->pbField->surface().pixel(x, 0)), 0);
    run({"key F5", "key F12"});  // reset from paused: resumes, then ends
    QVERIFY(!fmGame->GameState.GameOn);
    QVERIFY(!fmGame->GameState.Paused);
    QCOMPARE(fmGame->GameState.Level, 0);
    QCOMPARE(fmGame->lbScore->caption(), QStringLiteral("0"));
    QVERIFY(!fmGame->sbPause->isEnabled());
    QVERIFY(!fmGame->sbSave->isEnabled());
    QVERIFY(fmGame->sbNewGame->isEnabled());
    const auto out = run({"key Enter"});  // with no game, Enter opens the New game dialog
    QCOMPARE(out.value(0), QStringLiteral("window New game: "));
    QVERIFY(fmGame->GameState.GameOn);
}

// The game window's background is the title picture itself, shown on screen
// unscaled, not a second copy of it.
void TestGame::titlePicture()
{
    const QImage shown = fmGame->pbTitul->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& surface = fmGame->pbTitul->surface();
    QCOMPARE(surface.size(), TitlePicture.size());
    QCOMPARE(surface.constBits(), TitlePicture.constBits());
    for (QPoint p : {QPoint(0, 0), QPoint(125, 170), QPoint(250, 339)})
        QCOMPARE(shown.pixel(p), TitlePicture.pixel(p));
}

// The pictures are bitmaps read by Qt's own reader: of the image plugins
// installed, only the icon's is loaded.
void TestGame::noImagePluginsButTheIcons()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (const qsizetype at = line.indexOf("/imageformats/"); at >= 0)
            plugins << QString::fromLocal8Bit(line.mid(at + 14));
    plugins.removeDuplicates();
    plugins.removeAll(QStringLiteral("libqico.so"));
    QCOMPARE(plugins, QStringList());
}

void TestGame::drawingPositions()
{
    startGame(0, 0);
    run({"row 15 .......5"});
    const QImage& field = fmGame->pbField->surface();
    for (QPoint p : {QPoint(0, 0), QPoint(9, 9), QPoint(17, 17)})
        QCOMPARE(field.pixel(QPoint(126, 271) + p), CellPictures[5].pixel(p));
    QCOMPARE(field.pixel(QPoint(108, 271) + QPoint(9, 9)), CellPictures[0].pixel(9, 9));
    // and so on screen: the grabbed paint box shows the same pixels, unscaled
    const QImage shown = fmGame->pbField->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(144, 289));
    QCOMPARE(shown.pixel(126 + 9, 271 + 9), CellPictures[5].pixel(9, 9));
    // the falling square at column 3, row 0
    QCOMPARE(field.pixel(3 * 18 + 9, 1 + 9), CellPictures[3].pixel(9, 9));
    QVERIFY(fmGame->pbField->isVisible());
    run({"key F12"});
    QVERIFY(!fmGame->pbField->isVisible());
}

void TestGame::previewPositions_data()
{
    QTest::addColumn<int>("figure");
    QTest::addColumn<QList<QPoint>>("squares");
    QTest::newRow("square") << 0 << QList<QPoint>{{183, 226}, {198, 226}, {183, 241}, {198, 241}};
    QTest::newRow("bar") << 1 << QList<QPoint>{{168, 234}, {183, 234}, {198, 234}, {213, 234}};
    QTest::newRow("T") << 4 << QList<QPoint>{{191, 226}, {176, 241}, {191, 241}, {206, 241}};
}

void TestGame::previewPositions()
{
    QFETCH(int, figure);
    QFETCH(QList<QPoint>, squares);
    startGame(0, figure);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(fmGame->sbNext[size_t(k)]->pos(), squares[k]);
        QCOMPARE(fmGame->sbNext[size_t(k)]->size(), QSize(15, 15));
        QVERIFY(!fmGame->sbNext[size_t(k)]->flat());
    }
    startGame(0, figure, {"option next off"});
    for (auto* b : fmGame->sbNext)
        QVERIFY(b->flat());
}

void TestGame::newGameDialog()
{
    startGame(2, 3, {"level 7"});
    QCOMPARE(fmGame->GameState.Level, 7);
    QCOMPARE(fmGame->tZintra.interval(), 495);
    run({"tick 2", "newcancel"});  // Cancel during a game resumes it, nothing else
    QVERIFY(fmGame->GameState.GameOn && !fmGame->GameState.Paused);
    QCOMPARE(fmGame->GameState.FigRow, 2);
    QCOMPARE(fmNew->rgLevel->itemIndex(), 6);  // the choice lasts for the run
    QCOMPARE(fmNew->tag, TfmNew::Cancelled);
    // Play during a game drops it without a result and starts anew
    const auto out = run({"new 4 4"});
    QVERIFY(out.isEmpty());
    QCOMPARE(fmGame->GameState.FigRow, 0);
    QCOMPARE(int(fmGame->GameState.CurFig), 4);
    QCOMPARE(fmNew->tag, TfmNew::Played);
}

void TestGame::colourChoice()
{
    startGame(2, 3, {"option colors off", "option random on"});
    QVERIFY(!fmNew->cbRndColor->isEnabled());
    QVERIFY(fmNew->cbRndColor->isChecked());  // greyed, but keeps its tick
    QCOMPARE(fmGame->GameState.FigColor, 7);
    startGame(2, 3, {"option colors on", "option random off"});
    QVERIFY(fmNew->cbRndColor->isEnabled());
    QCOMPARE(fmGame->GameState.FigColor, int(FigureColors[2]));
    QVERIFY(!fmNew->cbTurbo->isEnabled());
    QVERIFY(!fmNew->cbRules->isEnabled());
}

void TestGame::altEnterCentres()
{
    startGame(0, 0);
    fmGame->move(3, 5);
    run({"key Alt+Enter"});
    const QSize screen = fmGame->screen()->geometry().size();
    QCOMPARE(fmGame->pos(), desktop::Form::centredPosition(screen, QSize(257, 370)));
    QVERIFY(fmGame->GameState.GameOn && !fmGame->GameState.Paused);
}

void TestGame::effectsSwitch()
{
    QVERIFY(fmGame->sound.SoundReady);  // SDL's dummy driver
    QVERIFY(fmGame->sound.EffectsOn);
    QVERIFY(fmGame->sbSound->isHidden());
    run({"key F8"});
    QCOMPARE(fmGame->sound.EffectsOn, 0);
    QVERIFY(!fmGame->sbSound->isHidden());
    QVERIFY(!fmGame->sbSound->isEnabled());
    run({"key F8"});
    QCOMPARE(fmGame->sound.EffectsOn, -1);
    QVERIFY(fmGame->sbSound->isHidden());
}

void TestGame::realKeyEventsReachTheGame()
{
    // Through Qt's own key events: keys Qt would take for itself reach the game.
    startGame(0, 0);
    fmGame->move(3, 5);
    QTest::keyClick(fmGame, Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(fmGame->pos(), desktop::Form::centredPosition(fmGame->screen()->geometry().size(), QSize(257, 370)));
    QVERIFY(!fmGame->GameState.Paused);
    QTest::keyClick(fmGame, Qt::Key_Tab);  // no focus move, nothing happens
    QTest::keyClick(fmGame, Qt::Key_Left);
    QCOMPARE(fmGame->GameState.FigCol, 2);
    auto* app = desktop::Application::instance();
    QTest::keyClick(fmGame, Qt::Key_Backspace);
    QVERIFY(app->isMinimized());
    QVERIFY(fmGame->windowState() & Qt::WindowMinimized);
    app->restore();
    QVERIFY(!app->isMinimized());
    QVERIFY(!(fmGame->windowState() & Qt::WindowMinimized));
}

// A game from a (virtual) controller alone: Start for a new game, the D-pad
// and the stick to move, A to turn, B to drop, Back to pause, the controller
// pulled out in the middle of a held direction.
void TestGame::playedFromAController()
{
    QVERIFY(!driver_->run("pad connect 0"));
    QVERIFY(!driver_->run("pad press 0 start"));
    QVERIFY(!driver_->run("pad release 0 start"));
    QVERIFY(fmGame->GameState.GameOn);
    QVERIFY(!driver_->run("tick"));
    const int column = fmGame->GameState.FigCol;
    QVERIFY(!driver_->run("pad press 0 left"));
    QVERIFY(!driver_->run("pad release 0 left"));
    QCOMPARE(fmGame->GameState.FigCol, column - 1);
    QVERIFY(!driver_->run("pad axis 0 x 30000"));
    QVERIFY(!driver_->run("pad axis 0 x 0"));
    QCOMPARE(fmGame->GameState.FigCol, column);
    const int rotation = fmGame->GameState.FigRot;
    QVERIFY(!driver_->run("pad press 0 a"));
    QVERIFY(!driver_->run("pad release 0 a"));
    QVERIFY(fmGame->GameState.FigRot != rotation || fmGame->GameState.CurFig == 0);  // the square does not turn
    QVERIFY(!driver_->run("pad press 0 b"));  // a drop to the bottom
    QVERIFY(!driver_->run("pad release 0 b"));
    QVERIFY(!driver_->run("tick 30"));
    QVERIFY(fmGame->GameState.Score > 0);
    QVERIFY(!driver_->run("pad press 0 back"));
    QVERIFY(!driver_->run("pad release 0 back"));
    QVERIFY(fmGame->GameState.Paused);
    QVERIFY(!driver_->run("pad press 0 back"));
    QVERIFY(!driver_->run("pad release 0 back"));
    QVERIFY(!fmGame->GameState.Paused);
    // Guide is the boss key, and with no task bar to click, also what brings
    // the game back.
    GuideReleases guideReleases;
    QVERIFY(!driver_->run("pad press 0 guide"));
    QVERIFY(!driver_->run("pad release 0 guide"));
    QVERIFY(desktop::Application::instance()->isMinimized());
    QVERIFY(guideReleases.await());
    QVERIFY(!driver_->run("pad press 0 guide"));
    QVERIFY(!driver_->run("pad release 0 guide"));
    QVERIFY(!desktop::Application::instance()->isMinimized());
    QVERIFY(!fmGame->isMinimized());
    QVERIFY(!driver_->run("pad press 0 left"));
    QVERIFY(!driver_->run("pad disconnect 0"));  // let go of, as the keyboard's key would be
    QVERIFY(driver_->run("pad press 0 left").has_value());  // gone
    QVERIFY(!driver_->run("pad connect 1"));  // plugged in again, under another number
    QVERIFY(!driver_->run("pad disconnect 1"));
}

// What a controller's button does in each state of the game: a game that is
// hidden or behind another program takes nothing but Guide; with the TOP10
// table up, its keys are the table's, and no second window opens.
void TestGame::controllerByGameState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");  // the game after the press, and the windows that opened

    const struct {
        const char* state;
        const char* button;
        const char* expected;
    } rows[] = {
        {"hidden", "x", "hidden, running; no window"},
        {"hidden", "start", "hidden, running; no window"},
        {"hidden", "back", "hidden, running; no window"},
        {"hidden", "a", "hidden, running; no window"},
        {"hidden", "guide", "shown, running; no window"},
        {"hidden and paused", "back", "hidden, paused; no window"},
        {"hidden and paused", "start", "hidden, paused; no window"},
        {"another program active", "x", "shown, paused; no window"},
        {"another program active", "start", "shown, paused; no window"},
        {"another program active", "back", "shown, paused; no window"},
        {"another program active", "a", "shown, paused; no window"},
        {"another program active", "guide", "hidden, paused; no window"},
        {"running", "x", "shown, running; TOP10, The table of records"},
        {"running", "start", "shown, paused; no window"},
        {"running", "back", "shown, paused; no window"},
        {"running", "a", "shown, running; no window"},
        {"running", "guide", "hidden, running; no window"},
        {"paused", "x", "shown, paused; no window"},
        {"paused", "start", "shown, running; no window"},
        {"paused", "back", "shown, running; no window"},
        {"paused", "guide", "hidden, paused; no window"},
        {"the table up", "x", "table open; no window"},
        {"the table up", "start", "table closed; no window"},
        {"the table up", "back", "table open; no window"},
        {"the table up", "a", "table closed; no window"},
        {"the table up", "leftshoulder", "table open; no window"},
    };
    for (const auto& row : rows)
        QTest::addRow("%s, %s", row.state, row.button)
            << QString::fromLatin1(row.state) << QString::fromLatin1(row.button) << QString::fromLatin1(row.expected);
}

void TestGame::controllerByGameState()
{
    QFETCH(QString, state);
    QFETCH(QString, button);
    QFETCH(QString, expected);
    auto* app = desktop::Application::instance();
    QVERIFY(app->isActive());
    QVERIFY(!app->isMinimized());
    QVERIFY(!driver_->run("pad connect 0"));
    startGame(1, 0);
    if (state.contains(QLatin1String("paused")) || state == QLatin1String("paused"))
        run({"key F5"});
    // The hide is told back before the press.
    if (state.startsWith(QLatin1String("hidden"))) {
        StateReports reports(fmGame->windowHandle());
        run({"key Backspace"});
        QTRY_VERIFY(reports.count() > 0);
    }
    if (state == QLatin1String("another program active"))
        run({"deactivate"});
    QString seen;
    if (state == QLatin1String("the table up")) {
        // The button pressed inside the table, which is then closed if the
        // press did not close it.
        desktop::Seams seams = desktop::seams();
        const auto driverAnswer = seams.modal;
        int open = 0;
        seams.modal = [&](desktop::Form* form) {
            if (form != fmTable || open++ > 0) {
                driverAnswer(form);
                return;
            }
            output_.clear();
            tap(button);
            seen = QStringLiteral("table %1; %2").arg(fmTable->isVisible() ? "open" : "closed", windowsIn(output_));
            if (fmTable->isVisible())
                fmTable->bbOk->click();
        };
        desktop::ScopedSeams scope(seams);
        run({"key F6"});
        QCOMPARE(open, 1);
    } else {
        output_.clear();
        const bool hidden = app->isMinimized();
        StateReports reports(fmGame->windowHandle());
        tap(button);
        seen = gameSeen() + QStringLiteral("; ") + windowsIn(output_);
        // A game hidden or brought back by the press is told so before the
        // next row begins.
        if (app->isMinimized() != hidden)
            QTRY_VERIFY(reports.count() > 0);
    }
    QVERIFY(!driver_->run("pad disconnect 0"));
    if (app->isMinimized()) {
        StateReports reports(fmGame->windowHandle());
        app->restore();
        QTRY_VERIFY(reports.count() > 0);
    }
    if (!app->isActive())
        QVERIFY(!driver_->run("activate"));
    QCOMPARE(seen, expected);
}

// A game at each level chosen from the controller alone: Start opens New
// game, Up takes the focus from Play to the levels, Down chooses, Right goes
// on to Play and A presses it.
void TestGame::everyLevelFromAController_data()
{
    QTest::addColumn<int>("level");
    for (int level = 1; level <= 10; ++level)
        QTest::addRow("level %d", level) << level;
}

void TestGame::everyLevelFromAController()
{
    QFETCH(int, level);
    run({"key F12", "level 1"});
    QVERIFY(!driver_->run("pad connect 0"));
    desktop::Seams seams = desktop::seams();
    const auto driverAnswer = seams.modal;
    seams.modal = [&](desktop::Form* form) {
        if (form != fmNew) {
            driverAnswer(form);
            return;
        }
        // Active, as the dialog of a real session is (the radio buttons
        // choose with the keyboard's focus).
        fmNew->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fmNew));
        tap("up");
        for (int i = 1; i < level; ++i)
            tap("down");
        tap("right");
        tap("a");
        if (fmNew->isVisible())
            fmNew->bbCancel->click();
    };
    {
        desktop::ScopedSeams scope(seams);
        tap("start");
    }
    QVERIFY(!driver_->run("pad disconnect 0"));
    QVERIFY(fmGame->GameState.GameOn);
    QCOMPARE(fmNew->StartLevel(), level);
    QCOMPARE(fmGame->GameState.Level, level);
}

// B in each of the game's dialogs: what its Cancel button does, else its
// close box; a dialog with neither stays open.
void TestGame::bLeavesEachDialog_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("opening");  // the script that opens it
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<QString>("after");  // the game afterwards

    QTest::newRow("New game: Cancel") << "New game" << QStringList{"key F12", "key F4"} << true << "shown, no game";
    QTest::newRow("TOP10: its close box") << "TOP10" << QStringList{"key F12", "key F6"} << true << "shown, no game";
    QTest::newRow("About: its close box") << "About" << QStringList{"key F12", "key F1"} << true << "shown, no game";
    QTest::newRow("the chooser: Cancel") << "chooser" << QStringList{"start", "key F2"} << true << "shown, running";
    QTest::newRow("the saved game's name: Cancel")
        << "Save game" << QStringList{"start", "save 2"} << true << "shown, running";
    QTest::newRow("Boss options: neither") << "Boss" << QStringList{"key F12", "key F11"} << false << "shown, no game";
    QTest::newRow("the result: neither") << "FINAL" << QStringList{"start", "end"} << false << "shown, no game";
}

void TestGame::bLeavesEachDialog()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, opening);
    QFETCH(bool, leaves);
    QFETCH(QString, after);
    const std::map<QString, desktop::Form*> forms = {
        {"New game", fmNew},        {"TOP10", fmTable}, {"About", fmAbout}, {"chooser", fmLoadSave},
        {"Save game", fmSavedName}, {"Boss", fmBoss},   {"FINAL", fmFinal},
    };
    desktop::Form* target = forms.at(dialog);
    QVERIFY(!driver_->run("pad connect 0"));
    desktop::Seams seams = desktop::seams();
    const auto driverAnswer = seams.modal;
    int pressed = 0;
    bool left = false;
    seams.modal = [&](desktop::Form* form) {
        if (form != target || pressed++ > 0) {
            driverAnswer(form);
            return;
        }
        tap("b");
        left = !form->isVisible();
        if (form->isVisible())
            driverAnswer(form);
    };
    for (const QString& step : opening) {
        if (step == QLatin1String("start")) {
            startGame(1, 0);
        } else if (step == QLatin1String("end")) {
            // The glass full to its top: the next tick ends the game.
            for (int row = 0; row < 16; ++row)
                run({QStringLiteral("row %1 1111111.").arg(row)});
            desktop::ScopedSeams scope(seams);
            run({"tick 3"});
        } else if (step.startsWith(QLatin1String("save"))) {
            desktop::ScopedSeams scope(seams);
            run({step});
        } else {
            desktop::ScopedSeams scope(seams);
            run({step});
        }
    }
    QVERIFY(!driver_->run("pad disconnect 0"));
    QCOMPARE(pressed, 1);
    QCOMPARE(left, leaves);
    QCOMPARE(gameSeen(), after);
}

ZINTRA_GUI_TEST_MAIN(TestGame)
#include "tst_game.moc"
