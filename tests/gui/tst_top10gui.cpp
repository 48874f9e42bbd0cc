// The TOP10 windows in the running program: what game over writes, the mark,
// damaged files, Clear, Association and the name dialog.

#include "GuiTest.h"

#include "DriverScript.h"
#include "FileLimit.h"
#include "Fixtures.h"
#include "core/codec/Top10.h"
#include "core/system/Files.h"
#include "core/system/Seams.h"
#include "desktop/EventBoundary.h"
#include "desktop/Seams.h"
#include "windows/Final_fm.h"
#include "windows/Game_fm.h"
#include "windows/Name_fm.h"
#include "windows/Pictures.h"
#include "windows/Table_fm.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using fixtures::topRow;

QByteArray row(const QByteArray& name, qint32 score, qint32 lines, qint32 level)
{
    return topRow(name, score, lines, level);
}

QByteArray emptyRows(int n)
{
    return fixtures::emptyTopRows(n);
}

}  // namespace

class TestTop10Gui : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void gameOverEntersAndMarksOnce();
    void gameOverWithDamagedFile();
    void gameOverShowsTheGlassUnderTheResult();
    void tableDeletesDamagedFile_data();
    void tableDeletesDamagedFile();
    void clear();
    void association_data();
    void association();
    void nameDialog();
    void unopenableTableIsKept_data();
    void unopenableTableIsKept();
    void fullDiskKeepsTheTable_data();
    void fullDiskKeepsTheTable();
    void fullDiskWithoutTableAsksOnce();
    void storedNamesShowOneRowEach();
    void readFailureIsNotAMissingFile_data();
    void readFailureIsNotAMissingFile();

private:
    QStringList run(const QStringList& script);
    QStringList gameOver(int score);
    QTemporaryDir dir_;
    std::unique_ptr<sim::Driver> driver_;
    QStringList output_;
};

QStringList TestTop10Gui::run(const QStringList& script)
{
    return guitest::runScript(*driver_, output_, script);
}

// A game that ends at its first landing: the square is blocked by row 2 and the
// next square cannot enter. A score of 0 is a game without rows.
QStringList TestTop10Gui::gameOver(int score)
{
    run({"key F12"});
    fmGame->GameState = TGameState{};
    run({"option next on", "level 1", "new 0 0", "row 1 ....1...", "row 2 ...1...."});
    fmGame->GameState.Score = score;
    return run({"tick"});
}

void TestTop10Gui::initTestCase()
{
    guitest::enterWorkDir(dir_);
    driver_ = std::make_unique<sim::Driver>(*desktop::Application::instance(),
                                            [this](const QString& line) { output_ << line; });
}

void TestTop10Gui::init()
{
    QFile::remove(codec::top10::FileName);
}

void TestTop10Gui::gameOverEntersAndMarksOnce()
{
    run({"name Alice"});
    const QStringList out = gameOver(500);
    QCOMPARE(out.size(), 4);
    QCOMPARE(out[0], QStringLiteral("window FINAL: |Score: 500|Lines: 0|Level: 1"));
    QCOMPARE(out[1], QStringLiteral("window TOP10: Zintra TOP10 file not found. File recreated."));
    QVERIFY(out[3].startsWith("window The table of records: >>Alice 500|<empty> 0|"));
    QCOMPARE(guitest::readAll(codec::top10::FileName),
             row("Alice", 500, 0, 1998) + row("<empty>", 0, 0, 1998) + emptyRows(8));

    // The mark shows only in the showing right after that game over.
    const QStringList again = run({"key F6"});
    QCOMPARE(again.size(), 1);
    QVERIFY(again[0].startsWith("window The table of records: Alice 500|<empty> 0|"));

    // A score of 0 enters nowhere: the file is written back unchanged, no name asked.
    const QByteArray before = guitest::readAll(codec::top10::FileName);
    const QStringList zero = gameOver(0);
    QCOMPARE(zero.size(), 2);
    QVERIFY(zero[1].startsWith("window The table of records: Alice 500|"));
    QCOMPARE(guitest::readAll(codec::top10::FileName), before);

    // A 25-character name is stored as its first 20.
    run({"name ABCDEFGHIJKLMNOPQRSTUVWXY"});
    gameOver(700);
    QCOMPARE(guitest::readAll(codec::top10::FileName).left(36), row("ABCDEFGHIJKLMNOPQRST", 700, 0, 1998));
    QCOMPARE(guitest::readAll(codec::top10::FileName).mid(36, 36), row("Alice", 500, 0, 1998));
}

void TestTop10Gui::gameOverShowsTheGlassUnderTheResult()
{
    // While the result box shows, the playfield still shows the glass as the
    // last landing left it; the reset after the table hides it.
    bool fieldShown = false;
    QRgb landedCell = 0;
    desktop::Seams seams = desktop::seams();
    const auto driverModal = seams.modal;
    seams.modal = [&](desktop::Form* form) {
        if (form == fmFinal) {
            fieldShown = fmGame->pbField->isVisible();
            landedCell = fmGame->pbField->surface().pixel(3 * 18 + 9, 1 + 2 * 18 + 9);  // column 3, row 2
        }
        driverModal(form);
    };
    desktop::ScopedSeams scope(std::move(seams));
    gameOver(0);
    QVERIFY(fieldShown);
    QVERIFY(landedCell != CellPictures[0].pixel(9, 9));
    QVERIFY(!fmGame->pbField->isVisible());
}

void TestTop10Gui::gameOverWithDamagedFile()
{
    const QByteArray damaged = row("X", 10, 0, 0) + emptyRows(9);
    fixtures::writeFile(codec::top10::FileName, damaged);
    const QStringList out = gameOver(500);
    QCOMPARE(out,
             (QStringList{"window FINAL: |Score: 500|Lines: 0|Level: 1",
                          "window TOP10: Error in Zintra TOP10 file. Click TOP10 button..."}));
    QCOMPARE(guitest::readAll(codec::top10::FileName), damaged);
    QVERIFY(!fmGame->GameState.GameOn);
}

void TestTop10Gui::tableDeletesDamagedFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("row 1 without the marker") << (row("X", 10, 0, 0) + emptyRows(9));
    QTest::newRow("shorter than ten rows") << (row("X", 10, 0, 1998) + emptyRows(3));
}

void TestTop10Gui::tableDeletesDamagedFile()
{
    QFETCH(QByteArray, contents);
    fixtures::writeFile(codec::top10::FileName, contents);
    const QStringList out = run({"key F6"});
    QCOMPARE(out.mid(0, 2),
             (QStringList{"window TOP10: Error in Zintra TOP10 file. File deleted.",
                          "window TOP10: Zintra TOP10 file not found. File recreated."}));
    QVERIFY(out.value(2).startsWith("window The table of records: <empty> 0|"));
    QCOMPARE(guitest::readAll(codec::top10::FileName), codec::top10::encode(codec::top10::freshTable()));

    // Write-protected (chmod 0444), the damaged file is the player's to keep:
    // the failed delete is reported with its name, and nothing is made anew.
    fixtures::writeFile(codec::top10::FileName, contents);
    QVERIFY(QFile::setPermissions(codec::top10::FileName, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QStringList kept = run({"key F6"});
    QFile::setPermissions(codec::top10::FileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(kept.value(0), QStringLiteral("window TOP10: Error in Zintra TOP10 file. File deleted."));
    QVERIFY2(kept.value(1).contains(codec::top10::FileName) && kept.value(1).contains("Permission denied"),
             qPrintable(kept.join('\n')));
    QCOMPARE(guitest::readAll(codec::top10::FileName), contents);
}

void TestTop10Gui::clear()
{
    QByteArray full;
    for (int i = 0; i < 10; ++i)
        full += row("P" + QByteArray::number(i), 1000 - 10 * i, i, i == 0 ? 1998 : 5);
    full[30] = 'x';  // bytes of row 1 we never write stay as they were
    fixtures::writeFile(codec::top10::FileName, full);
    run({"key F6"});
    output_.clear();
    fmTable->bbClearClick();
    QCOMPARE(output_, QStringList{"window TOP10: Clear. Are You sure?"});
    const QByteArray after = guitest::readAll(codec::top10::FileName);
    QCOMPARE(after.left(36 * 3), full.left(36 * 3));
    QCOMPARE(after.mid(36 * 3), emptyRows(7));
    QVERIFY(fmTable->lbName->caption().startsWith("P0\rP1\rP2\r<empty>\r"));
    QCOMPARE(fmTable->lbYour->caption(), QString());
}

void TestTop10Gui::association_data()
{
    QTest::addColumn<QByteArray>("other");  // empty: the chosen file does not exist
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("changed");
    QTest::newRow("merged") << (row("Bob", 800, 1, 1998) + emptyRows(9))
                            << "window TOP10: New Zintra TOP10 successfully added..." << true;
    QTest::newRow("not a TOP10 file") << (row("Bob", 800, 1, 0) + emptyRows(9))
                                      << "window TOP10: This is not a Zintra TOP10 file..." << false;
    QTest::newRow("shorter than ten rows")
        << (row("Bob", 800, 1, 1998) + emptyRows(2)) << guitest::errorBoxLine("Read beyond end of file") << false;
    QTest::newRow("file not found") << QByteArray() << "window TOP10: File not found. Try again..." << false;
}

void TestTop10Gui::association()
{
    QFETCH(QByteArray, other);
    QFETCH(QString, message);
    QFETCH(bool, changed);
    const QByteArray own = row("Alice", 500, 0, 1998) + emptyRows(9);
    fixtures::writeFile(codec::top10::FileName, own);
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath("other.top");
    if (!other.isEmpty())
        fixtures::writeFile(chosen, other);
    driver_->setFileAnswer(chosen);
    const QString cwd = QDir::currentPath();
    output_.clear();
    desktop::runHandler([] { fmTable->bbAddClick(); });  // the event boundary of a click
    driver_->setFileAnswer(std::nullopt);
    QCOMPARE(QDir::currentPath(), cwd);
    QVERIFY2(output_.size() >= 2 && output_.last().startsWith(message), qPrintable(output_.join('\n')));
    const QByteArray after = guitest::readAll(codec::top10::FileName);
    if (changed)
        QCOMPARE(after,
                 row("Bob", 800, 1, 1998) + row("Alice", 500, 0, 1998) +
                     QByteArray(row("<empty>", 0, 0, 0)).repeated(8));
    else
        QCOMPARE(after, own);
}

void TestTop10Gui::nameDialog()
{
    fmName->edName->clear();
    output_.clear();
    fmName->bbOkClick();
    QCOMPARE(output_, QStringList{"window TOP10: Enter Your name, please..."});
    fmName->edName->setText("   ");  // blanks count as a name
    output_.clear();
    fmName->bbOkClick();
    QVERIFY(output_.isEmpty());
}

void TestTop10Gui::unopenableTableIsKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("a folder") << "folder"
                              << "Not a regular file";
    QTest::newRow("a FIFO") << "fifo"
                            << "Not a regular file";
    QTest::newRow("a file without read permission") << "unreadable"
                                                    << "Permission denied";
}

void TestTop10Gui::unopenableTableIsKept()
{
    // Something under the table's name that game over cannot open: the error
    // is shown, the thing is kept (never replaced by a fresh table), and the
    // game is reset as after every game over.
    QFETCH(QString, kind);
    QFETCH(QString, error);
    if (kind == "folder" || kind == "fifo") {
        fixtures::putInTheWay(kind, codec::top10::FileName);
    } else {
        if (::geteuid() == 0)
            QSKIP("root reads a file without read permission");
        fixtures::writeFile(codec::top10::FileName, row("Kept", 900, 0, 1998) + emptyRows(9));
        QVERIFY(QFile::setPermissions(codec::top10::FileName, QFileDevice::WriteOwner));
    }
    const QStringList out = gameOver(500);
    struct stat st;
    const bool kept = ::lstat(QFile::encodeName(codec::top10::FileName).constData(), &st) == 0 &&
        (kind == "folder"     ? S_ISDIR(st.st_mode)
             : kind == "fifo" ? S_ISFIFO(st.st_mode)
                              : S_ISREG(st.st_mode));
    QFile::setPermissions(codec::top10::FileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir().rmdir(codec::top10::FileName);
    QFile::remove(codec::top10::FileName);
    QCOMPARE(
        out,
        (QStringList{"window FINAL: |Score: 500|Lines: 0|Level: 1", guitest::errorBoxLine(error + ": zintra.top")}));
    QVERIFY(kept);
    QVERIFY(!fmGame->GameState.GameOn);
    QCOMPARE(fmGame->GameState.Level, 0);  // reset, as after every game over
    QCOMPARE(fmGame->GameState.Score, 0);
    run({"new 0 0"});
    QVERIFY(fmGame->GameState.GameOn);
}

// Every writer of the table under a real write failure (a file size limit below
// the table's 360 bytes): the error is shown, the file stays byte for byte as it
// was, no temporary file is left, and no later showing marks a row that was
// never written.
void TestTop10Gui::fullDiskKeepsTheTable_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("game over") << "gameover";
    QTest::newRow("Clear") << "clear";
    QTest::newRow("Association") << "association";
}

void TestTop10Gui::fullDiskKeepsTheTable()
{
    QFETCH(QString, writer);
    QByteArray own;
    for (int i = 0; i < 10; ++i)
        own += row("P" + QByteArray::number(i), 1000 - 10 * i, i, i == 0 ? 1998 : 5);
    fixtures::writeFile(codec::top10::FileName, own);
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath("other.top");
    fixtures::writeFile(other, row("Bob", 5000, 1, 1998) + emptyRows(9));
    run({"name Alice"});
    QStringList out;
    {
        fixtures::FileSizeLimit limit(100);
        if (writer == "gameover") {
            out = gameOver(2000);
        } else {
            run({"key F6"});
            output_.clear();
            driver_->setFileAnswer(other);
            desktop::runHandler([&] { writer == "clear" ? fmTable->bbClearClick() : fmTable->bbAddClick(); });
            driver_->setFileAnswer(std::nullopt);
            out = output_;
        }
    }
    QVERIFY2(out.last().startsWith(guitest::errorBoxLine("File too large: zintra.top")), qPrintable(out.join('\n')));
    QCOMPARE(guitest::readAll(codec::top10::FileName), own);
    QCOMPARE(QDir().entryList({"zintra.top*"}, QDir::Files | QDir::Hidden), QStringList{"zintra.top"});
    const QStringList later = run({"key F6"});
    QCOMPARE(later.size(), 1);
    QVERIFY2(later[0].startsWith("window The table of records: P0 1000|P1 990|"), qPrintable(later[0]));
}

void TestTop10Gui::fullDiskWithoutTableAsksOnce()
{
    // No table and no room for a new one: one try to make it, then the error,
    // and the window shows what it has (no rows) instead of asking forever.
    QStringList out;
    {
        fixtures::FileSizeLimit limit(100);
        out = run({"key F6"});
    }
    QCOMPARE(out.size(), 3);
    QCOMPARE(out[0], QStringLiteral("window TOP10: Zintra TOP10 file not found. File recreated."));
    QVERIFY2(out[1].startsWith(guitest::errorBoxLine("File too large: zintra.top")), qPrintable(out[1]));
    QCOMPARE(out[2].trimmed(), QStringLiteral("window The table of records:"));
    QVERIFY(!QFile::exists(codec::top10::FileName));
}

void TestTop10Gui::storedNamesShowOneRowEach()
{
    // A carriage return or another control byte inside a stored name must not
    // start a new row of the name column: every name stays beside its score.
    // Names are text, never markup.
    fixtures::writeFile(codec::top10::FileName,
                        row("Ann\rBob", 900, 0, 1998) + row("Tab\tX\x01", 800, 0, 5) + row("<b>Eve", 700, 0, 5) +
                            row("<img src=x>", 600, 0, 5) + emptyRows(6));
    const QStringList out = run({"key F6"});
    QCOMPARE(out.size(), 1);
    QVERIFY2(
        out[0].startsWith("window The table of records: Ann?Bob 900|Tab?X? 800|<b>Eve 700|<img src=x> 600|<empty> 0|"),
        qPrintable(out[0]));
    QCOMPARE(fmTable->lbName->caption().count('\r'), 10);
    QVERIFY(fmTable->lbName->text().contains(QStringLiteral("<img src=x>")));
    // Every label of every window shows plain text.
    for (QWidget* window : QApplication::topLevelWidgets())
        for (const QLabel* label : window->findChildren<QLabel*>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(window->windowTitle() + ": " + label->text()));
}

void TestTop10Gui::readFailureIsNotAMissingFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("shown");
    const QString error = guitest::errorBoxLine("Input/output error: ");
    // Game over must not take an unreadable table for a missing one and
    // replace it with a fresh one.
    QTest::newRow("game over") << "zintra.top" << QStringList{"tick"}
                               << QStringList{"window FINAL: |Score: 500|Lines: 0|Level: 1", error + "zintra.top"};
    // The table window reports it and does not delete the file.
    QTest::newRow("the table window") << "zintra.top" << QStringList{"key F12", "key F6"}
                                      << QStringList{error + "zintra.top", "window The table of records:  "};
    // The chooser reports the slot it cannot read, and so does the load, which
    // keeps the file and leaves the chooser open (its Cancel ends the command).
    QTest::newRow("loading a slot") << "zintra1.sav" << QStringList{"key F12", "load 1"}
                                    << QStringList{error + "zintra1.sav", "window Load game: Select game for load",
                                                   error + "zintra1.sav"};
}

void TestTop10Gui::readFailureIsNotAMissingFile()
{
    QFETCH(QString, file);
    QFETCH(QStringList, script);
    QFETCH(QStringList, shown);
    fixtures::writeFile(codec::top10::FileName, row("Kept", 900, 0, 1998) + emptyRows(9));
    fixtures::writeFile(QStringLiteral("zintra1.sav"), QByteArray(250, 'x'));
    const QByteArray before = guitest::readAll(file);
    run({"key F12"});
    fmGame->GameState = TGameState{};
    run({"option next on", "level 1", "new 0 0", "row 1 ....1...", "row 2 ...1...."});
    fmGame->GameState.Score = 500;
    sys::Seams seams = sys::seams();
    seams.fileFault = [file](sys::FileOp op, const QString& name) -> std::optional<QString> {
        if (op == sys::FileOp::ReadData && name == file)
            return QStringLiteral("Input/output error");
        return std::nullopt;
    };
    sys::ScopedSeams scope(std::move(seams));
    QCOMPARE(run(script), shown);
    QCOMPARE(guitest::readAll(file), before);
    QFile::remove(QStringLiteral("zintra1.sav"));
}

ZINTRA_GUI_TEST_MAIN(TestTop10Gui)
#include "tst_top10gui.moc"
