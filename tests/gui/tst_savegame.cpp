// Saving a running game into a slot and loading it back: the chooser, the name
// dialog, the slot file, and the resume with its one fall step.

#include "GuiTest.h"
#include "ModalHelper.h"

#include "Driver.h"
#include "dialogs/New_fm.h"
#include "files/SaveLoad_fm.h"
#include "files/SavedGame.h"
#include "files/SavedName_fm.h"
#include "game/Game_fm.h"

class TestSaveGame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void saveThenLoad();
    void names_data();
    void names();
    void loadingAnEmptySlotChangesNothing();

private:
    void save(int slot, const std::optional<QString>& name);
    QTemporaryDir dir_;
    std::unique_ptr<sim::Driver> driver_;
};

void TestSaveGame::initTestCase()
{
    guitest::enterWorkDir(dir_);
    driver_ = std::make_unique<sim::Driver>(*platform::Application::instance());
}

// Saves through the game's command: the chooser's slot button, then the name
// dialog accepted with `name`, or cancelled when there is none.
void TestSaveGame::save(int slot, const std::optional<QString>& name)
{
    guitest::ModalHelper helper;
    helper.formAnswers.push_back([slot](platform::Form*) { fmLoadSave->bbSave[size_t(slot - 1)]->click(); });
    helper.formAnswers.push_back([name](platform::Form*) {
        if (!name) {
            fmSavedName->bbCancel->click();
            return;
        }
        fmSavedName->edGameName->setText(*name);
        fmSavedName->bbOk->click();
    });
    fmGame->sbSaveClick();
}

void TestSaveGame::saveThenLoad()
{
    GameState.DropHeld = false;
    QVERIFY(!driver_->runScript({"key F12", "option colors off", "option dropkey on", "new 2 5", "tick 3", "key Left",
                                 "key Up", "row 15 1234567."}));
    const auto glass = GameState.Glass;
    const int row = GameState.FigRow, col = GameState.FigCol, rot = GameState.FigRot;
    const int score = GameState.Score;
    save(3, QStringLiteral("Evening game"));
    QVERIFY(GameState.GameOn && !GameState.Paused);  // resumed after the save
    QCOMPARE(GameState.Glass, glass);                   // the figure is back in the glass

    const TSavedGame stored = savedgame::decode(guitest::readAll("zintra3.sav"));
    QCOMPARE(stored.Name, QByteArray("Evening game"));
    QCOMPARE(stored.FigRow, row - 1);
    QCOMPARE(stored.Interval, 1485);
    QCOMPARE(stored.Colors, 0);
    QCOMPARE(stored.DropKey, -1);
    QCOMPARE(int(stored.Glass[size_t(col + 1) * 16 + size_t(row)]), 0);  // without the falling figure

    // Another game with other options, then the load.
    QVERIFY(!driver_->runScript({"option colors on", "option dropkey off", "new 0 0", "tick 2"}));
    guitest::ModalHelper helper;
    QString captionShown;
    helper.formAnswers.push_back([&](platform::Form*) {
        captionShown = fmLoadSave->bbSave[2]->text();
        fmLoadSave->bbSave[2]->click();
    });
    fmGame->sbLoadClick();
    QCOMPARE(captionShown, QStringLiteral("Evening game"));
    QVERIFY(!QFile::exists("zintra3.sav"));  // loading empties the slot
    QCOMPARE(GameState.Glass, glass);
    QCOMPARE(GameState.FigRow, row);  // the resume's fall step brought it back
    QCOMPARE(GameState.FigCol, col);
    QCOMPARE(int(GameState.FigRot), rot);
    QCOMPARE(GameState.Score, score);
    QVERIFY(!fmNew->cbColors->isChecked());
    QVERIFY(!fmNew->cbRndColor->isEnabled());
    QVERIFY(fmNew->cbDownKey->isChecked());
    QVERIFY(GameState.GameOn && !GameState.Paused && !GameState.GameLoaded);
    QCOMPARE(GameState.FigColor, 7);

    // The chooser shows the slot empty again.
    guitest::ModalHelper again;
    again.formAnswers.push_back([&](platform::Form*) {
        captionShown = fmLoadSave->bbSave[2]->text();
        fmLoadSave->bbCancel->click();
    });
    fmGame->sbLoadClick();
    QCOMPARE(captionShown, QStringLiteral("<empty>"));
}

void TestSaveGame::names_data()
{
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QByteArray>("stored");  // empty: nothing written
    QTest::newRow("empty name") << std::optional<QString>(QString()) << QByteArray("No name");
    QTest::newRow("30 characters keep 18") << std::optional<QString>(QString(30, 'x')) << QByteArray(18, 'x');
    QTest::newRow("blanks are a name") << std::optional<QString>("   ") << QByteArray("   ");
    QTest::newRow("cancelled") << std::optional<QString>() << QByteArray();
}

void TestSaveGame::names()
{
    QFETCH(std::optional<QString>, typed);
    QFETCH(QByteArray, stored);
    QFile::remove("zintra5.sav");
    GameState.DropHeld = false;
    QVERIFY(!driver_->runScript({"new 0 0"}));
    save(5, typed);
    if (stored.isEmpty()) {
        QVERIFY(!QFile::exists("zintra5.sav"));
        return;
    }
    QCOMPARE(savedgame::decode(guitest::readAll("zintra5.sav")).Name, stored);
}

void TestSaveGame::loadingAnEmptySlotChangesNothing()
{
    QFile::remove("zintra1.sav");
    QVERIFY(!driver_->runScript({"new 0 0", "tick 2"}));
    const auto glass = GameState.Glass;
    guitest::ModalHelper helper;
    helper.formAnswers.push_back([](platform::Form*) { fmLoadSave->bbSave[0]->click(); });
    fmGame->sbLoadClick();
    QVERIFY(helper.boxes.isEmpty());
    QCOMPARE(GameState.Glass, glass);
    QVERIFY(GameState.GameOn && !GameState.Paused && !GameState.GameLoaded);
}

ZINTRA_GUI_TEST_MAIN(TestSaveGame)
#include "tst_savegame.moc"
