// The game window tells its sound what happens: each command, key and tick
// reaches the players (observed through the players' seam, on SDL's dummy
// device), and the progress bar shows the music's progress. What each event
// plays is tested on the sound alone (tst_gamesound).

#include "Fixtures.h"
#include "GuiTest.h"

#include "DriverScript.h"
#include "audio/Seams.h"
#include "windows/Game_fm.h"

namespace {

QByteArray midiFile(const QByteArray& events)
{
    return fixtures::midiFile(0, 96, {events});
}

}  // namespace

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void startUpPlaysMusic();
    void eventTable_data();
    void eventTable();
    void musicSwitch();
    void musicChoice_data();
    void musicChoice();

private:
    QStringList run(const QStringList& script);
    void startGame(int current, int next);
    QTemporaryDir dir_;
    std::optional<audio::ScopedSeams> recorder_;
    std::unique_ptr<sim::Driver> driver_;
    QStringList output_;
    QStringList ops_;
    QStringList startOps_;
};

QStringList TestSound::run(const QStringList& script)
{
    return guitest::runScript(*driver_, output_, script);
}

void TestSound::startGame(int current, int next)
{
    run({"key F12"});
    fmGame->GameState = TGameState{};
    run({"option next on", "level 1", QStringLiteral("new %1 %2").arg(current).arg(next)});
    ops_.clear();
}

void TestSound::initTestCase()
{
    guitest::enterWorkDir(dir_);
    audio::Seams seams = audio::seams();
    seams.players = [this](const audio::MediaPlayer& p, const char* op) {
        ops_ << p.name() + ' ' + QString::fromLatin1(op);
    };
    recorder_.emplace(std::move(seams));
    driver_ = std::make_unique<sim::Driver>(*desktop::Application::instance(),
                                            [this](const QString& line) { output_ << line; });
    startOps_ = ops_;
}

void TestSound::cleanupTestCase()
{
    driver_.reset();
    recorder_.reset();
}

void TestSound::init()
{
    ops_.clear();
}

void TestSound::startUpPlaysMusic()
{
    QCOMPARE(startOps_,
             (QStringList{"mpMidi open", "mpDown open", "mpBoom open", "mpTable open", "mpCong open", "mpLine open",
                          "mpMidi play"}));
    QVERIFY(fmGame->sound.SoundReady);
    QVERIFY(fmGame->pbMidi->isVisible());
    QVERIFY(fmGame->sound.tMidi.enabled());
    QVERIFY(fmGame->sound.mpMidi.length() >= 60000);
}

void TestSound::eventTable_data()
{
    // What each player does on an event is the sound's own table
    // (tst_gamesound); here, that the window's input reaches the sound as the
    // right events, in order: the players do exactly what those events do.
    QTest::addColumn<bool>("effects");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("trigger");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("a drop starts") << true << QStringList() << QStringList{"keydown Space"}
                                   << QStringList{"dropStarted"};
    QTest::newRow("a landing without rows")
        << true << QStringList{"tick 14"} << QStringList{"tick"} << QStringList{"landed 0"};
    QTest::newRow("a landing that removes a row")
        << true << QStringList{"tick 14", "row 15 777..777"} << QStringList{"tick"} << QStringList{"landed 1"};
    QTest::newRow("pause") << false << QStringList() << QStringList{"key F5"} << QStringList{"paused"};
    QTest::newRow("resume") << true << QStringList{"key F5"} << QStringList{"key F5"} << QStringList{"resumed"};
    QTest::newRow("deactivation pauses") << true << QStringList() << QStringList{"deactivate"} << QStringList{"paused"};
    QTest::newRow("TOP10 shown, no game")
        << true << QStringList{"key F12"} << QStringList{"key F6"} << QStringList{"tableShown"};
    QTest::newRow("game over with a new entry")
        << true << QStringList{"row 2 ...1....", "row 1 ....1..."} << QStringList{"tick"}
        << QStringList{"gameOver", "entryAsked", "tableShown"};
}

void TestSound::eventTable()
{
    QFETCH(bool, effects);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, trigger);
    QFETCH(QStringList, events);
    QFile::remove("zintra.top");
    fmGame->sound.EffectsOn = effects ? -1 : 0;
    fmGame->sound.MusicOn = -1;
    startGame(0, 0);
    run(setup);
    fmGame->GameState.Score = 500;  // enough for a TOP10 entry when the game ends

    // The operations of those events, sent to the sound directly.
    using Kind = rules::cycle::TickOutcome::Kind;
    ops_.clear();
    for (const QString& event : events) {
        sound::GameSound& sound = fmGame->sound;
        if (event == "dropStarted")
            sound.dropStarted();
        else if (event.startsWith("landed "))
            sound.ticked(rules::cycle::TickOutcome{Kind::Landed, event.section(' ', 1).toInt(), false});
        else if (event == "gameOver")
            sound.ticked(rules::cycle::TickOutcome{Kind::GameOver, 0, false});
        else if (event == "paused")
            sound.paused();
        else if (event == "resumed")
            sound.resumed();
        else if (event == "tableShown")
            sound.tableShown();
        else if (event == "entryAsked")
            sound.entryAsked();
        else
            QFAIL(qPrintable("unknown event " + event));
    }
    const QStringList expected = ops_;
    QVERIFY(!expected.isEmpty());

    ops_.clear();
    run(trigger);
    fmGame->sound.EffectsOn = -1;
    QCOMPARE(ops_.join(", "), expected.join(", "));
}

// F9 in the window, its progress bar, and F9 while paused (the switch itself
// is tst_gamesound's).
void TestSound::musicSwitch()
{
    run({"key F12"});
    ops_.clear();
    run({"key F9"});
    QCOMPARE(ops_, QStringList{"mpMidi stop"});
    QVERIFY(!fmGame->pbMidi->isVisible());
    // F9 while paused switches the music on although the game stays paused
    startGame(0, 0);
    run({"key F5"});
    ops_.clear();
    run({"key F9"});
    QCOMPARE(ops_, QStringList{"mpMidi play"});
    QVERIFY(fmGame->GameState.Paused);
    QVERIFY(fmGame->pbMidi->isVisible());
    ops_.clear();
    run({"key F5"});  // the resume plays it again, which lets it go on
    QCOMPARE(ops_, QStringList{"mpMidi play"});
}

void TestSound::musicChoice_data()
{
    // Each file's refusals are tst_audio's; here what the window does with one
    // file taken and one refused.
    QTest::addColumn<QString>("file");  // "<cancel>", a missing name, or a file to write
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("pausedAfter");
    QTest::addColumn<bool>("musicOpen");
    QTest::newRow("cancel resumes and keeps the music")
        << "<cancel>" << QByteArray() << QStringList{"window Select file for play...: <cancel>"} << false << true;
    QTest::newRow("a MIDI file replaces the music")
        << "tune.mid" << midiFile(QByteArray("\x00\x90\x3c\x40\x60\x80\x3c\x00", 8)) << QStringList() << false << true;
    QTest::newRow("a missing file") << "missing.mid" << QByteArray()
                                    << QStringList{"window ZINTRA: File not found. Try again...",
                                                   guitest::errorBoxLine("No such file or directory")}
                                    << true << false;
    QTest::newRow("a file that is not MIDI")
        << "notes.txt" << QByteArray("just text")
        << QStringList{guitest::errorBoxLine("The file is neither WAVE audio nor MIDI")} << true << false;
}

void TestSound::musicChoice()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, messages);
    QFETCH(bool, pausedAfter);
    QFETCH(bool, musicOpen);
    fmGame->sound.MusicOn = -1;
    startGame(0, 0);
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(file);
    if (!contents.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    const QString before = fmGame->sound.mpMidi.FileName;
    driver_->setFileAnswer(file == "<cancel>" ? std::nullopt : std::optional<QString>(path));
    const QString cwd = QDir::currentPath();
    const QStringList out = run({"key F7"});
    driver_->setFileAnswer(std::nullopt);
    QCOMPARE(QDir::currentPath(), cwd);
    QStringList shown = out.mid(file == "<cancel>" ? 0 : 1);
    for (QString& line : shown)
        line = line.section(':', 0, 1);
    QStringList expected = messages;
    for (QString& line : expected)
        line = line.section(':', 0, 1);
    QCOMPARE(shown, expected);
    QCOMPARE(fmGame->GameState.Paused, pausedAfter);
    QCOMPARE(fmGame->sound.mpMidi.isOpen(), musicOpen);
    QCOMPARE(fmGame->sound.mpMidi.FileName, file == "<cancel>" ? before : path);
    if (!musicOpen) {
        // A closed music player is silent: no error on later ticks, F9 or progress.
        output_.clear();
        run({"key F5", "tick 3", "key F9", "key F9"});
        fmGame->sound.tMidiTimer();
        QVERIFY2(output_.isEmpty(), qPrintable(output_.join('\n')));
        QCOMPARE(fmGame->pbMidi->value(), 0);
        // choose the default music again for the following cases
        fmGame->sound.mpMidi.FileName = QStringLiteral("mid1.mid");
        fmGame->sound.mpMidi.open();
    }
    // F7 while paused does nothing, without a message.
    startGame(0, 0);
    run({"key F5"});
    ops_.clear();
    QCOMPARE(run({"key F7"}), QStringList());
    QCOMPARE(ops_, QStringList());
}

ZINTRA_GUI_TEST_MAIN(TestSound)
#include "tst_sound.moc"
