// The game's sound without a window: which player does what for each event of
// the game, observed through the players' seam on SDL's dummy device.

#include "Content.h"
#include "Fixtures.h"
#include "audio/Seams.h"
#include "core/rules/MusicProgress.h"
#include "desktop/MessageBox.h"
#include "desktop/Seams.h"
#include "sound/GameSound.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>

using rules::cycle::TickOutcome;
using Kind = rules::cycle::TickOutcome::Kind;

Q_DECLARE_METATYPE(TickOutcome)

class TestGameSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // First: it looks whether this process has loaded FluidSynth yet.
    void musicOffAtStart();
    void opening_data();
    void opening();
    void events_data();
    void events();
    void nothingWithoutADevice();
    void closingWhileTheNoSoundBoxIsOpen();
    void musicSwitch();
    void musicChoice();
    void musicPlaysAgainAtItsEnd();
    void progress_data();
    void progress();
    void closing();

private:
    // Writes a file into dir_ under this name, replacing one already there, and returns its full
    // path. Players can be pointed at the result directly.
    QString write(const QString& name, const QByteArray& bytes);
    void openAll();
    QTemporaryDir dir_;
    // Made anew by init() for each test function and data row, so no flag or open player carries
    // over.
    std::unique_ptr<sound::GameSound> sound_;
    std::optional<desktop::ScopedSeams> seams_;
    std::optional<audio::ScopedSeams> players_;
    // One entry for each player operation, as "name operation", for example "mpBoom rewind". Tests
    // compare the whole list, so a missing, extra or reordered operation fails them.
    QStringList ops_;
    // One entry for each message box shown, as "caption: text".
    QStringList boxes_;
    int progressCalls_ = 0;
};

QString TestGameSound::write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir_.filePath(name);
    QFile f(path);
    // A short write counts as a failure too. qFatal ends the whole run, because tests that went on
    // without their sound files would report misleading failures.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Runs once, before the first test. The six files are shared by the tests that follow, so a test
// that overwrites one has to put it back, as musicPlaysAgainAtItsEnd() does.
void TestGameSound::initTestCase()
{
    write("Morvel.mid", generator::backgroundMusic());
    write("Boom.wav", generator::boomSound());
    write("Down.wav", generator::downSound());
    write("Table.wav", generator::tableSound());
    write("Cong.wav", generator::congSound());
    write("Line.wav", generator::lineSound());
}

// Runs before each test function and each data row. The seams are installed before GameSound is
// constructed, so whatever its constructor does already goes through them, and the records are
// emptied last so that a test sees its own operations only.
void TestGameSound::init()
{
    desktop::Seams seams;
    seams.manualTimers = true;
    audio::Seams recorder;
    // The recorder only notes the operation. An attempt that fails is noted as well: a damaged
    // music file still gives "mpMidi open".
    recorder.players = [this](const audio::MediaPlayer& p, const char* op) {
        ops_ << p.name() + ' ' + QString::fromLatin1(op);
    };
    seams.messageBox = [this](const desktop::MessageBoxInfo& box) -> std::optional<desktop::MsgResult> {
        // Makes the text the same on each run: the temporary directory, whose name is random, is
        // cut out, and a carriage return becomes '|'. A text ending in "/damaged.", a carriage
        // return and "Sound effects play." is kept as "damaged.|Sound effects play.".
        boxes_ << box.caption + ": " + QString(box.text).replace('\r', '|').remove(dir_.path() + '/');
        // Answers the box at once, as nobody is there to press a button.
        return desktop::MsgResult::Ok;
    };
    seams_.emplace(std::move(seams));
    players_.emplace(std::move(recorder));
    sound_ = std::make_unique<sound::GameSound>();
    const std::pair<audio::MediaPlayer*, const char*> players[] = {
        {&sound_->mpMidi, "Morvel.mid"}, {&sound_->mpBoom, "Boom.wav"}, {&sound_->mpDown, "Down.wav"},
        {&sound_->mpTable, "Table.wav"}, {&sound_->mpCong, "Cong.wav"}, {&sound_->mpLine, "Line.wav"}};
    for (auto [player, file] : players)
        player->FileName = dir_.filePath(QString::fromLatin1(file));
    sound_->onProgress = [this] { ++progressCalls_; };
    ops_.clear();
    boxes_.clear();
    progressCalls_ = 0;
}

// Undoes init() in reverse order. GameSound goes first, so that its destructor still runs with the
// seams in place.
void TestGameSound::cleanup()
{
    sound_.reset();
    players_.reset();
    seams_.reset();
}

// Brings the sound to its running state and then forgets the operations this took, including the
// "mpMidi play" of a start with music on. A failed QVERIFY leaves only this helper: the calling
// test carries on, with the opening operations still in ops_.
void TestGameSound::openAll()
{
    sound_->opened();
    sound_->started();
    QVERIFY(sound_->SoundReady);
    ops_.clear();
}

static bool fluidSynthLoaded()
{
    // RTLD_NOLOAD returns a handle only if the library is already in the process and never loads
    // it, so asking does not change the answer. A handle obtained this way still counts as a
    // reference, which dlclose gives back.
    void* library = dlopen(ZINTRA_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

void TestGameSound::musicOffAtStart()
{
    // The settings say the music is off: the piece opens (its length is
    // known) but the synthesizer is not loaded, nor FluidSynth, until the
    // music is switched on.
    sound_->MusicOn = 0;
    openAll();
    QVERIFY(sound_->mpMidi.isOpen());
    QVERIFY(!sound_->mpMidi.isPreparing());
    QVERIFY(!sound_->mpMidi.isReady());
    QVERIFY(sound_->mpMidi.length() > 0);
    // Has to be asked before musicSwitched(), which brings the library in.
    QVERIFY(!fluidSynthLoaded());
    sound_->musicSwitched();
    // The synthesizer is not ready as soon as the switch returns, so this polls while the event
    // loop runs, for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(sound_->mpMidi.isReady(), 20000);
    QVERIFY(fluidSynthLoaded());
}

// The "damaged" column has three forms: empty for no damage, a player's name for a file that is
// not sound, and the name followed by " unmade" for a player without a file name.
void TestGameSound::opening_data()
{
    QTest::addColumn<bool>("musicOn");
    QTest::addColumn<QString>("damaged");  // a player whose file is not sound
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("progressShown");
    // The order in which opened() and started() reach the players. The music is opened first but
    // played only after the last effect is open, so its "play" stands at the end of the list.
    const QStringList opens{"mpMidi open", "mpDown open", "mpBoom open", "mpTable open", "mpCong open", "mpLine open"};
    QTest::newRow("all players, music on")
        << true << QString() << opens + QStringList{"mpMidi play"} << QStringList() << true << true;
    QTest::newRow("music off") << false << QString() << opens << QStringList() << true << false;
    QTest::newRow("music that cannot be played: only the music is off")
        << true << "mpMidi" << opens
        << QStringList{"ZINTRA: Music disabled: The file is neither WAVE audio nor MIDI: damaged.|Sound effects play."}
        << true << false;
    // Only a missing sound device silences everything; an effect whose file
    // is damaged is silent alone, and the box names the file.
    QTest::newRow("an effect that cannot be played: that effect alone is off")
        << true << "mpTable" << opens + QStringList{"mpMidi play"}
        << QStringList{"tst_gamesound: The file is neither WAVE audio nor MIDI: damaged"} << true << true;
    // With an empty file name the player is passed over: there is no "mpTable open" and no second
    // box, while the other five open as usual.
    QTest::newRow("an effect whose file was not made: silent, told at its making")
        << true << "mpTable unmade"
        << QStringList{"mpMidi open", "mpDown open", "mpBoom open", "mpCong open", "mpLine open", "mpMidi play"}
        << QStringList() << true << true;
}

void TestGameSound::opening()
{
    QFETCH(bool, musicOn);
    QFETCH(QString, damaged);
    QFETCH(QStringList, operations);
    QFETCH(QStringList, boxes);
    QFETCH(bool, ready);
    QFETCH(bool, progressShown);
    // The flags are stored as -1 for on and 0 for off.
    sound_->MusicOn = musicOn ? -1 : 0;
    // Only these two players are looked at, so a new row that damages another player needs it
    // added here.
    for (audio::MediaPlayer* p : {&sound_->mpMidi, &sound_->mpTable}) {
        if (p->name() == damaged)
            p->FileName = write("damaged", "not a sound");
        if (p->name() + " unmade" == damaged)
            p->FileName.clear();  // its extraction failed, and said so
    }
    sound_->opened();
    sound_->started();
    QCOMPARE(ops_, operations);
    QCOMPARE(boxes_, boxes);
    QCOMPARE(bool(sound_->SoundReady), ready);
    QCOMPARE(sound_->progressShown(), progressShown);
    // The timer runs exactly when the progress bar shows, so one column serves for both checks.
    QCOMPARE(sound_->tMidi.enabled(), progressShown);
    QCOMPARE(sound_->progress(), 0);
}

// Each row holds the two switches, an event as a function on GameSound, and the exact operations
// it should cause. Switching effects off suppresses the "play" operations only; the rewinds still
// happen.
void TestGameSound::events_data()
{
    QTest::addColumn<bool>("effects");
    QTest::addColumn<bool>("music");
    QTest::addColumn<std::function<void(sound::GameSound&)>>("event");
    QTest::addColumn<QStringList>("operations");
    // Builds an event that passes ticked() an outcome of this kind with this number of removed
    // rows.
    auto ticked = [](Kind kind, int rows) {
        return std::function<void(sound::GameSound&)>([kind, rows](sound::GameSound& s) {
            TickOutcome outcome;
            outcome.kind = kind;
            outcome.rowsRemoved = rows;
            s.ticked(outcome);
        });
    };
    using E = std::function<void(sound::GameSound&)>;
    const E drop = [](sound::GameSound& s) { s.dropStarted(); };
    const E pause = [](sound::GameSound& s) { s.paused(); };
    const E resume = [](sound::GameSound& s) { s.resumed(); };
    const E table = [](sound::GameSound& s) { s.tableShown(); };
    const E entry = [](sound::GameSound& s) { s.entryAsked(); };
    // Pausing silences the players whatever the switches say, so the row with both switches off
    // expects the same list.
    const QStringList rewinds{"mpLine rewind", "mpBoom rewind", "mpDown rewind", "mpMidi stop"};
    QTest::newRow("a drop starts") << true << true << drop << QStringList{"mpBoom rewind", "mpDown play"};
    QTest::newRow("a drop starts, effects off") << false << true << drop << QStringList{"mpBoom rewind"};
    QTest::newRow("a fall step") << true << true << ticked(Kind::Fell, 0) << QStringList();
    QTest::newRow("a landing without rows")
        << true << true << ticked(Kind::Landed, 0) << QStringList{"mpDown rewind", "mpBoom play"};
    QTest::newRow("a landing without rows, effects off")
        << false << true << ticked(Kind::Landed, 0) << QStringList{"mpDown rewind"};
    // Removed rows choose the sound: with 2 rows mpLine plays in place of mpBoom, with 0 rows
    // mpBoom plays.
    QTest::newRow("a landing that removes rows")
        << true << true << ticked(Kind::Landed, 2) << QStringList{"mpDown rewind", "mpLine play"};
    QTest::newRow("a landing that removes rows, effects off")
        << false << true << ticked(Kind::Landed, 1) << QStringList{"mpDown rewind"};
    QTest::newRow("game over") << true << true << ticked(Kind::GameOver, 0)
                               << QStringList{"mpDown rewind", "mpBoom play"};
    QTest::newRow("pause") << true << true << pause << rewinds;
    QTest::newRow("pause, effects and music off") << false << false << pause << rewinds;
    // Only the music comes back. The effects were rewound by the pause and are not taken up again.
    QTest::newRow("resume") << true << true << resume << QStringList{"mpMidi play"};
    QTest::newRow("resume, music off") << true << false << resume << QStringList();
    QTest::newRow("TOP10 shown") << true << true << table << QStringList{"mpCong rewind", "mpTable play"};
    QTest::newRow("TOP10 shown, effects off") << false << true << table << QStringList{"mpCong rewind"};
    QTest::newRow("a TOP10 entry asked") << true << true << entry << QStringList{"mpCong play"};
    QTest::newRow("a TOP10 entry asked, effects off") << false << true << entry << QStringList();
}

void TestGameSound::events()
{
    QFETCH(bool, effects);
    QFETCH(bool, music);
    QFETCH(std::function<void(sound::GameSound&)>, event);
    QFETCH(QStringList, operations);
    openAll();
    // The flags are set directly, after opening. Going through musicSwitched() would add its own
    // "mpMidi stop" to the list.
    sound_->EffectsOn = effects ? -1 : 0;
    sound_->MusicOn = music ? -1 : 0;
    event(*sound_);
    QCOMPARE(ops_, operations);
}

void TestGameSound::nothingWithoutADevice()
{
    // SoundReady stays 0 when the players were never opened: no event touches them.
    TickOutcome landed;
    landed.kind = Kind::Landed;
    sound_->dropStarted();
    sound_->ticked(landed);
    sound_->paused();
    sound_->resumed();
    sound_->tableShown();
    sound_->entryAsked();
    sound_->musicSwitched();
    sound_->effectsSwitched();
    QCOMPARE(ops_, QStringList());
    // Both switches were pressed once above, so a flip would show as 0 here.
    QCOMPARE(sound_->MusicOn, -1);
    QCOMPARE(sound_->EffectsOn, -1);
    sound_->closing();
    sound_->closed();
    // closing() adds no "mpBoom play" here, but closed() closes all six players, even though none
    // was opened.
    QCOMPARE(
        ops_,
        (QStringList{"mpDown close", "mpTable close", "mpCong close", "mpLine close", "mpBoom close", "mpMidi close"}));
}

void TestGameSound::closingWhileTheNoSoundBoxIsOpen()
{
    // The program closes (a signal) while a start-up box about a sound is
    // open: nothing is played on the players that did not open (mpBoom opens
    // after mpDown).
    sound_->mpDown.FileName = write("damaged", "not a sound");
    // Starts from a copy of the seams in force, so only the box handler differs. The replacement
    // lasts until the end of this test, before cleanup() runs.
    desktop::Seams seams = desktop::seams();
    seams.messageBox = [this](const desktop::MessageBoxInfo&) -> std::optional<desktop::MsgResult> {
        // This runs inside opened(), at the moment the failure of mpDown is reported, so closing()
        // meets players that are only partly open.
        sound_->closing();
        return desktop::MsgResult::Ok;
    };
    desktop::ScopedSeams during(std::move(seams));
    sound_->opened();
    QVERIFY(!ops_.contains("mpBoom play"));
}

void TestGameSound::musicSwitch()
{
    openAll();
    // Opening may already have reported progress; from here one call is expected for each switch.
    progressCalls_ = 0;
    sound_->musicSwitched();
    QCOMPARE(ops_, QStringList{"mpMidi stop"});
    QCOMPARE(sound_->MusicOn, 0);
    QVERIFY(!sound_->progressShown());
    QVERIFY(!sound_->tMidi.enabled());
    QCOMPARE(progressCalls_, 1);
    ops_.clear();
    sound_->musicSwitched();
    QCOMPARE(ops_, QStringList{"mpMidi play"});
    QCOMPARE(sound_->MusicOn, -1);
    QVERIFY(sound_->progressShown());
    QVERIFY(sound_->tMidi.enabled());
    QCOMPARE(progressCalls_, 2);
    // F8 flips the effects as the settings file stores them: 0 and -1.
    sound_->effectsSwitched();
    QCOMPARE(sound_->EffectsOn, 0);
    sound_->effectsSwitched();
    QCOMPARE(sound_->EffectsOn, -1);

    // Music that could not be opened (no soundfont): F9 switches the flag, and
    // no progress bar shows for a piece that never plays.
    sound_->musicSwitched();
    // The music is off at this point, so the next switch turns the flag on while the player is
    // closed.
    sound_->mpMidi.close();
    ops_.clear();
    sound_->musicSwitched();
    QCOMPARE(sound_->MusicOn, -1);
    QCOMPARE(ops_, QStringList());
    QVERIFY(!sound_->progressShown());
    QVERIFY(!sound_->tMidi.enabled());
}

void TestGameSound::musicChoice()
{
    openAll();
    const QString tune = write("tune.mid", generator::backgroundMusic());
    sound_->musicChosen(tune);
    QCOMPARE(ops_, (QStringList{"mpMidi close", "mpMidi open", "mpMidi play"}));
    QCOMPARE(sound_->mpMidi.FileName, tune);
    QVERIFY(sound_->progressShown());
    QCOMPARE(boxes_, QStringList());

    // A missing file is reported, then its opening fails: the music is closed.
    ops_.clear();
    // The box is shown before the exception leaves musicChosen(), and the old piece is already
    // closed by then, so the earlier tune does not come back.
    QVERIFY_THROWS_EXCEPTION(sys::IoError, sound_->musicChosen(dir_.filePath("missing.mid")));
    QCOMPARE(boxes_, QStringList{"ZINTRA: File not found. Try again..."});
    QCOMPARE(ops_, (QStringList{"mpMidi close", "mpMidi open"}));
    QVERIFY(!sound_->mpMidi.isOpen());
    // A closed music player is silent: resuming, switching and progress do nothing to it.
    ops_.clear();
    sound_->resumed();
    sound_->musicSwitched();
    sound_->musicSwitched();
    sound_->tMidiTimer();
    // The single stop comes from the first switch, which turns the music off. The second turns it
    // on again but plays nothing, and resumed() and tMidiTimer() leave no trace.
    QCOMPARE(ops_, QStringList{"mpMidi stop"});
    QCOMPARE(sound_->progress(), 0);

    // With the music off, a chosen file is opened but does not play.
    sound_->MusicOn = 0;
    ops_.clear();
    sound_->musicChosen(tune);
    QCOMPARE(ops_, (QStringList{"mpMidi close", "mpMidi open"}));
}

void TestGameSound::musicPlaysAgainAtItsEnd()
{
    // A piece of length 0 is always at its end: every tick of a game that goes
    // on plays it again from the start; the tick that ends the game does not.
    write("Morvel.mid", fixtures::midiFile(0, 96, {QByteArray()}));
    openAll();
    // Restores the shared file for later tests. The player has already read the empty piece, so
    // its length stays 0.
    write("Morvel.mid", generator::backgroundMusic());
    QCOMPARE(sound_->mpMidi.length(), 0);
    sound_->ticked(TickOutcome{});
    QCOMPARE(ops_, (QStringList{"mpMidi rewind", "mpMidi play"}));
    ops_.clear();
    TickOutcome over;
    over.kind = Kind::GameOver;
    // With effects off the landing sound drops out, and the list shows plainly that the music is
    // not restarted.
    sound_->EffectsOn = 0;
    sound_->ticked(over);
    QCOMPARE(ops_, QStringList{"mpDown rewind"});
    ops_.clear();
    sound_->MusicOn = 0;
    sound_->ticked(TickOutcome{});
    QCOMPARE(ops_, QStringList());
}

void TestGameSound::progress_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("percent");
    QTest::newRow("50 of 200") << qint64(50) << qint64(200) << 25;
    QTest::newRow("at the end") << qint64(64000) << qint64(64000) << 100;
    // 1999 * 100 / 10000 is 19.99, which gives 19.
    QTest::newRow("truncated, not rounded") << qint64(1999) << qint64(10000) << 19;
    QTest::newRow("length 0") << qint64(0) << qint64(0) << 0;
    // 70000 of 64000 would be 109 percent; the result is held at 100.
    QTest::newRow("past the end") << qint64(70000) << qint64(64000) << 100;
    // Lengths where floating-point division put the end at 99.
    for (qint64 length : {7, 55, 10007})
        QTest::addRow("the end of %lld ms", length) << length << length << 100;
    // 10006 * 100 / 10007 is just under 100, so 100 is shown only once the end is reached.
    QTest::newRow("one before the end of 10007 ms") << qint64(10006) << qint64(10007) << 99;
    QTest::newRow("a negative position") << qint64(-5) << qint64(100) << 0;
}

// Checks the calculation alone, with no player involved, so positions can be given that a real
// piece would hardly reach.
void TestGameSound::progress()
{
    QFETCH(qint64, position);
    QFETCH(qint64, length);
    QFETCH(int, percent);
    QCOMPARE(rules::musicPercent(position, length), percent);
}

void TestGameSound::closing()
{
    openAll();
    sound_->EffectsOn = 0;  // the closing sound plays with effects off too
    sound_->closing();
    QCOMPARE(ops_, QStringList{"mpBoom play"});
    sound_->closed();
    // ops_ was not cleared, so the list also proves that the closing sound comes before the first
    // close. mpBoom, which plays it, is the last effect to be closed.
    QCOMPARE(ops_,
             (QStringList{"mpBoom play", "mpDown close", "mpTable close", "mpCong close", "mpLine close",
                          "mpBoom close", "mpMidi close"}));
    QVERIFY(!sound_->tMidi.enabled());
}

QTEST_GUILESS_MAIN(TestGameSound)
#include "tst_gamesound.moc"
