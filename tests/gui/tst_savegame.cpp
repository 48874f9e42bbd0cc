// Saving a running game into a slot and loading it back: the chooser, the name
// dialog, the slot file, and the resume with its one fall step.

#include "GuiTest.h"
#include "ModalHelper.h"

#include "Driver.h"
#include "DriverScript.h"
#include "FileLimit.h"
#include "GameFixtures.h"
#include "core/codec/SavedGame.h"
#include "windows/Game_fm.h"
#include "windows/New_fm.h"
#include "windows/Pictures.h"
#include "windows/SaveLoad_fm.h"
#include "windows/SavedName_fm.h"

#include <climits>

class TestSaveGame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void saveThenLoad();
    void names_data();
    void names();
    void loadingAnEmptySlotChangesNothing();
    void aProtectedSlotIsNotLoaded();
    void valuesPlayCannotProduce_data();
    void valuesPlayCannotProduce();
    void scoreStopsAtTheLargestValue();
    void resumeUnderAnOverhangKeepsTheCells();
    void failedSaveKeepsTheSlot();

private:
    void save(int slot, const std::optional<QString>& name);
    QTemporaryDir dir_;
    std::unique_ptr<sim::Driver> driver_;
};

void TestSaveGame::initTestCase()
{
    guitest::enterWorkDir(dir_);
    driver_ = std::make_unique<sim::Driver>(*desktop::Application::instance());
}

// Saves through the game's command: the chooser's slot button, then the name
// dialog accepted with `name`, or cancelled when there is none.
void TestSaveGame::save(int slot, const std::optional<QString>& name)
{
    guitest::ModalHelper helper;
    helper.formAnswers.push_back([slot](desktop::Form*) { fmLoadSave->bbSave[size_t(slot - 1)]->click(); });
    helper.formAnswers.push_back([name](desktop::Form*) {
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
    fmGame->GameState.DropHeld = false;
    QVERIFY(!driver_->runScript({"key F12", "option colors off", "option dropkey on", "new 2 5", "tick 3", "key Left",
                                 "key Up", "row 15 1234567."}));
    const auto glass = fmGame->GameState.Glass;
    const int row = fmGame->GameState.FigRow, col = fmGame->GameState.FigCol, rot = fmGame->GameState.FigRot;
    const int score = fmGame->GameState.Score;
    save(3, QStringLiteral("Evening game"));
    QVERIFY(fmGame->GameState.GameOn && !fmGame->GameState.Paused);  // resumed after the save
    QCOMPARE(fmGame->GameState.Glass, glass);  // the figure is back in the glass

    const TSavedGame stored = codec::savedgame::decode(guitest::readAll("zintra3.sav"));
    QCOMPARE(stored.Name, QByteArray("Evening game"));
    QCOMPARE(stored.FigRow, row - 1);
    QCOMPARE(stored.Interval, 1485);
    QCOMPARE(stored.Colors, false);
    QCOMPARE(stored.DropKey, true);
    QCOMPARE(int(stored.Glass[size_t(col + 1) * 16 + size_t(row)]), 0);  // without the falling figure

    // Another game with other options, then the load.
    QVERIFY(!driver_->runScript({"option colors on", "option dropkey off", "new 0 0", "tick 2"}));
    guitest::ModalHelper helper;
    QString captionShown;
    helper.formAnswers.push_back([&](desktop::Form*) {
        captionShown = fmLoadSave->bbSave[2]->text();
        fmLoadSave->bbSave[2]->click();
    });
    fmGame->sbLoadClick();
    QCOMPARE(captionShown, QStringLiteral("Evening game"));
    QVERIFY(!QFile::exists("zintra3.sav"));  // loading empties the slot
    QCOMPARE(fmGame->GameState.Glass, glass);
    QCOMPARE(fmGame->GameState.FigRow, row);  // the resume's fall step brought it back
    QCOMPARE(fmGame->GameState.FigCol, col);
    QCOMPARE(int(fmGame->GameState.FigRot), rot);
    QCOMPARE(fmGame->GameState.Score, score);
    QVERIFY(!fmNew->cbColors->isChecked());
    QVERIFY(!fmNew->cbRndColor->isEnabled());
    QVERIFY(fmNew->cbDownKey->isChecked());
    QVERIFY(fmGame->GameState.GameOn && !fmGame->GameState.Paused && !fmGame->GameState.GameLoaded);
    QCOMPARE(fmGame->GameState.FigColor, 7);

    // The chooser shows the slot empty again.
    guitest::ModalHelper again;
    again.formAnswers.push_back([&](desktop::Form*) {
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
    QTest::newRow("an ampersand is no shortcut") << std::optional<QString>("Tom & Jerry") << QByteArray("Tom & Jerry");
    // Characters outside the basic plane count once each, as the player sees them.
    QTest::newRow("20 emoji keep 18") << std::optional<QString>(QString::fromUtf8("\xF0\x9F\x98\x80").repeated(20))
                                      << QByteArray(18, '?');
}

void TestSaveGame::names()
{
    QFETCH(std::optional<QString>, typed);
    QFETCH(QByteArray, stored);
    QFile::remove("zintra5.sav");
    fmGame->GameState.DropHeld = false;
    QVERIFY(!driver_->runScript({"new 0 0"}));
    save(5, typed);
    if (stored.isEmpty()) {
        QVERIFY(!QFile::exists("zintra5.sav"));
        return;
    }
    QCOMPARE(codec::savedgame::decode(guitest::readAll("zintra5.sav")).Name, stored);
    // The chooser shows the name as stored and offers it again as typed.
    guitest::ModalHelper helper;
    QString buttonText, offered;
    helper.formAnswers.push_back([&](desktop::Form*) {
        buttonText = fmLoadSave->bbSave[4]->text();
        fmLoadSave->bbSave[4]->click();
    });
    helper.formAnswers.push_back([&](desktop::Form*) {
        offered = fmSavedName->edGameName->text();
        fmSavedName->bbCancel->click();
    });
    fmGame->sbSaveClick();
    QCOMPARE(buttonText, QString::fromLatin1(stored).replace('&', QLatin1String("&&")));  // "&&" shows one "&"
    QCOMPARE(offered, QString::fromLatin1(stored));
}

void TestSaveGame::loadingAnEmptySlotChangesNothing()
{
    QFile::remove("zintra1.sav");
    QVERIFY(!driver_->runScript({"new 0 0", "tick 2"}));
    const auto glass = fmGame->GameState.Glass;
    guitest::ModalHelper helper;
    helper.formAnswers.push_back([](desktop::Form*) { fmLoadSave->bbSave[0]->click(); });
    fmGame->sbLoadClick();
    QVERIFY(helper.boxes.isEmpty());
    QCOMPARE(fmGame->GameState.Glass, glass);
    QVERIFY(fmGame->GameState.GameOn && !fmGame->GameState.Paused && !fmGame->GameState.GameLoaded);
}

// A write-protected slot (chmod 0444) cannot be deleted, so it cannot be
// loaded: the error box names it, no state is taken over, and it stays.
void TestSaveGame::aProtectedSlotIsNotLoaded()
{
    QVERIFY(!driver_->runScript({"new 0 0", "tick 2"}));
    save(3, QStringLiteral("Kept"));
    const QByteArray stored = guitest::readAll("zintra3.sav");
    QVERIFY(!stored.isEmpty());
    QVERIFY(QFile::setPermissions("zintra3.sav", QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QVERIFY(!driver_->runScript({"new 1 1", "tick 1"}));
    const auto glass = fmGame->GameState.Glass;
    guitest::ModalHelper helper;
    helper.formAnswers.push_back([](desktop::Form*) {
        fmLoadSave->bbSave[2]->click();
        // A slot that cannot be loaded leaves the chooser open for another choice.
        if (fmLoadSave->isVisible())
            fmLoadSave->bbCancel->click();
    });
    fmGame->sbLoadClick();
    QFile::setPermissions("zintra3.sav", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(helper.boxes.size(), 1);
    QVERIFY2(helper.boxes[0].text.contains("zintra3.sav"), qPrintable(helper.boxes[0].text));
    QCOMPARE(fmGame->GameState.Glass, glass);
    QVERIFY(!fmGame->GameState.GameLoaded);
    QCOMPARE(guitest::readAll("zintra3.sav"), stored);
}

namespace {

using fixtures::playableGame;

}  // namespace

void TestSaveGame::valuesPlayCannotProduce_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("loads");
    QTest::newRow("as play leaves it") << "none" << qint64(0) << true;
    QTest::newRow("row at the largest value") << "row" << qint64(INT_MAX) << false;
    // The checks themselves, row by row, are the saved-game codec's (tst_savedgame);
    // here the window's answer to one that passes and one that does not.
}

void TestSaveGame::valuesPlayCannotProduce()
{
    QFETCH(QString, field);
    QFETCH(qint64, value);
    QFETCH(bool, loads);
    TSavedGame g = playableGame();
    if (field == "row")
        g.FigRow = std::int32_t(value);
    const QByteArray bytes = codec::savedgame::encode(g);
    QFile f("zintra2.sav");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    QStringList out;
    driver_->output = [&out](const QString& line) { out << line; };
    QVERIFY(!driver_->runScript({"key F12", "load 2"}));
    driver_->output = {};
    if (loads) {
        QVERIFY(!QFile::exists("zintra2.sav"));
        QVERIFY(fmGame->GameState.GameOn);
        QCOMPARE(fmGame->GameState.Score, g.Score);
        QVERIFY2(out.size() == 1, qPrintable(out.join('\n')));  // the chooser only
        return;
    }
    QCOMPARE(out,
             (QStringList{"window Load game: Select game for load",
                          guitest::errorBoxLine("The saved game is damaged: zintra2.sav")}));
    QCOMPARE(guitest::readAll("zintra2.sav"), bytes);  // kept for the player to look at
    QVERIFY(!fmGame->GameState.GameOn);
}

void TestSaveGame::resumeUnderAnOverhangKeepsTheCells()
{
    // The T stands upright at rows 5..7 (stored as row 4) right under landed
    // cells at (2, 5) and (3, 4): the row the file stores is where those cells
    // are, and resuming must not take them for the figure.
    TSavedGame g = playableGame();
    g.Glass[2 * GlassRows + 5] = 6;
    g.Glass[3 * GlassRows + 4] = 2;
    QFile f("zintra3.sav");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(codec::savedgame::encode(g));
    f.close();
    QVERIFY(!driver_->runScript({"key F12", "load 3"}));
    const TGameState& s = fmGame->GameState;
    QCOMPARE(s.FigRow, 5);
    QCOMPARE(int(s.cell(2, 5)), 6);
    QCOMPARE(int(s.cell(3, 4)), 2);
    QCOMPARE(int(s.cell(2, 6)), s.FigColor);  // the figure at its place
    const QImage& field = fmGame->pbField->surface();
    QCOMPARE(field.pixel(2 * 18 + 9, 1 + 5 * 18 + 9), CellPictures[6].pixel(9, 9));
    QCOMPARE(field.pixel(3 * 18 + 9, 1 + 4 * 18 + 9), CellPictures[2].pixel(9, 9));
    // The next tick moves the figure on and leaves them where they are.
    QVERIFY(!driver_->runScript({"tick"}));
    QCOMPARE(s.FigRow, 6);
    QCOMPARE(int(s.cell(2, 5)), 6);
    QCOMPARE(int(s.cell(3, 4)), 2);
}

void TestSaveGame::scoreStopsAtTheLargestValue()
{
    // A landing near the largest score, with drop points on the way down.
    TSavedGame g = playableGame();
    g.Score = INT_MAX - 5;
    QFile f("zintra4.sav");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(codec::savedgame::encode(g));
    f.close();
    QVERIFY(!driver_->runScript({"key F12", "option dropkey off", "load 4", "key Space", "tick 20"}));
    QCOMPARE(fmGame->GameState.Score, INT_MAX);
    QCOMPARE(fmGame->lbScore->caption(), QString::number(INT_MAX));
}

void TestSaveGame::failedSaveKeepsTheSlot()
{
    // Saving over an occupied slot on a full disk: the error is shown and the
    // game that was in the slot is still there, byte for byte.
    QVERIFY(!driver_->runScript({"key F12", "new 0 0", "tick 2", "save 1 First"}));
    const QByteArray first = guitest::readAll("zintra1.sav");
    QCOMPARE(first.size(), codec::savedgame::RecordSize);
    QStringList out;
    driver_->output = [&out](const QString& line) { out << line; };
    {
        fixtures::FileSizeLimit limit(100);
        QVERIFY(!driver_->runScript({"tick 3", "save 1 Second"}));
    }
    driver_->output = {};
    QCOMPARE(out.last(), guitest::errorBoxLine("File too large: zintra1.sav"));
    QCOMPARE(guitest::readAll("zintra1.sav"), first);
    QCOMPARE(QDir().entryList({"zintra1.sav*"}, QDir::Files | QDir::Hidden), QStringList{"zintra1.sav"});
    QVERIFY(fmGame->GameState.GameOn && !fmGame->GameState.Paused);  // the game goes on
}

ZINTRA_GUI_TEST_MAIN(TestSaveGame)
#include "tst_savegame.moc"
