// Start-up and shutdown of the real program, each case in a fresh process and
// folder (through the headless driver): the settings file, the working files,
// and the missing, damaged and short files that start-up meets.

#include "Fixtures.h"
#include "GuiTest.h"

#include "core/codec/Settings.h"

#include <QGuiApplication>
#include <QLockFile>
#include <QProcess>
#include <QScreen>
#include <QSysInfo>
#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

struct Run {
    int exitCode = -1;
    QStringList lines;
    QString errors;  // standard error
};

// Runs the headless driver; `fileSizeLimit` (bytes, 0 for none) is the
// limit ulimit -f would set for it.
Run runSim(const QString& dir, const QStringList& script, const QStringList& environment = {}, rlim_t fileSizeLimit = 0)
{
    QProcess p;
    if (fileSizeLimit)
        p.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_DFL);  // as a shell would hand it on
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("ZINTRA_TOOLS") + "/zintra-sim", QStringList());
    p.write((script.join('\n') + '\n').toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            QString::fromUtf8(p.readAllStandardError())};
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

const QStringList workingFiles = {"zinazin.bmp", "zintra.ico", "mid1.mid", "wav0.wav",
                                  "wav1.wav",    "wav2.wav",   "wav3.wav", "wav4.wav"};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstRunThenSecondRun();
    void storedPosition_data();
    void storedPosition();
    void missingArchive_data();
    void missingArchive();
    void damagedSplashIsReported();
    void damagedArchive();
    void shortSettingsFile();
    void startupErrorsInOneBox_data();
    void startupErrorsInOneBox();
    void withoutSoundfontOnlyMusicIsOff_data();
    void withoutSoundfontOnlyMusicIsOff();
    void secondCopyInTheFolder();
    void staleLockAndLeftoversOfAKilledRun();
    void unknownCodePageIsNamed();
    void aFileSizeLimitIsAnError();
    void signalClosesLikeF10_data();
    void signalClosesLikeF10();
    void noDisplay();
    void tooFewResources_data();
    void tooFewResources();
};

void TestStartup::firstRunThenSecondRun()
{
    QTemporaryDir dir;
    const QString data = qEnvironmentVariable("ZINTRA_TOOLS") + "/zintra.dat";
    QVERIFY(QFile::copy(data, dir.filePath("zintra.dat")));
    // While it runs, the working files are there under their names.
    Run run = runSim(dir.path(), {"dump"});
    QCOMPARE(run.exitCode, 0);
    for (const QString& f : workingFiles)
        QVERIFY2(QFile::exists(dir.filePath(f)), qPrintable(f));
    for (const QString& f : workingFiles)
        QFile::remove(dir.filePath(f));

    run = runSim(dir.path(), {"key F10"});
    QCOMPARE(run.exitCode, 0);
    const QByteArray bytes = guitest::readAll(dir.filePath("zintra.zin"));
    QCOMPARE(bytes.size(), 532);
    const TSettingsRecord r = codec::settings::decode(bytes);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(r.Left, (screen.width() - 257) / 2);
    QCOMPARE(r.Top, (screen.height() - 370) / 2);
    QCOMPARE(r.EffectsOn, -1);
    QCOMPARE(r.MusicOn, -1);
    QCOMPARE(r.BossTitle, QStringLiteral("MS Word - for example..."));
    QCOMPARE(r.BossIconFile, QStringLiteral("Not assigned. MSWORD.ICO - for example..."));
    QCOMPARE(r.BossEnabled, 0);
    for (const QString& f : workingFiles)
        QVERIFY2(!QFile::exists(dir.filePath(f)), qPrintable(f));
    // No temporary of the atomic write is left ("zintra.zin.XXXXXX").
    QCOMPARE(QDir(dir.path()).entryList({"zintra.zin.*"}, QDir::Files | QDir::Hidden), QStringList());

    // The second start takes the switches from the file: F8 toggled in the
    // second run is written back, the position stays.
    run = runSim(dir.path(), {"key F8", "key F10"});
    const TSettingsRecord second = codec::settings::decode(guitest::readAll(dir.filePath("zintra.zin")));
    QCOMPARE(second.EffectsOn, 0);
    QCOMPARE(second.Top, r.Top);
    QCOMPARE(second.Left, r.Left);
}

void TestStartup::storedPosition_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("kept");
    QTest::newRow("caption partly on the screen") << -10 << -200 << true;
    QTest::newRow("right of every screen") << 100 << 5000 << false;
    QTest::newRow("caption above the screen") << -30 << 100 << false;
    QTest::newRow("far away") << 100000 << 100000 << false;
    QTest::newRow("largest values") << INT_MAX << INT_MAX << false;
    QTest::newRow("smallest values") << INT_MIN << INT_MIN << false;
}

void TestStartup::storedPosition()
{
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    TSettingsRecord r;
    r.Top = top;
    r.Left = left;
    r.EffectsOn = 1;  // a 1 stays a 1
    r.MusicOn = 0;
    r.BossTitle = "Spreadsheet";
    r.BossIconFile = "/nowhere/sheet.ico";
    r.BossEnabled = 1;  // written back as -1
    fixtures::writeFile(dir.filePath("zintra.zin"), codec::settings::encode(r));
    const Run run = runSim(dir.path(), {"key F11", "key F10"});
    QCOMPARE(run.lines, QStringList{"window Boss options: Spreadsheet"});
    const TSettingsRecord back = codec::settings::decode(guitest::readAll(dir.filePath("zintra.zin")));
    // A window the player could not reach is centred instead.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint centred = screen.topLeft() + QPoint((screen.width() - 257) / 2, (screen.height() - 370) / 2);
    QCOMPARE(back.Top, kept ? top : centred.y());
    QCOMPARE(back.Left, kept ? left : centred.x());
    QCOMPARE(back.EffectsOn, 1);
    QCOMPARE(back.MusicOn, 0);
    QCOMPARE(back.BossTitle, QStringLiteral("Spreadsheet"));
    QCOMPARE(back.BossIconFile, QStringLiteral("/nowhere/sheet.ico"));
    QCOMPARE(back.BossEnabled, -1);
}

void TestStartup::missingArchive_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no archive") << QString();
    // Only a regular file counts as the archive.
    QTest::newRow("a folder named zintra.dat") << "folder";
    QTest::newRow("a FIFO named zintra.dat") << "fifo";
}

void TestStartup::missingArchive()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    if (kind == "folder" || kind == "fifo")
        fixtures::putInTheWay(kind, dir.filePath("zintra.dat"));
    const Run run = runSim(dir.path(), {"dump"});
    QCOMPARE(run.exitCode, 1);
    // The splash's failed extraction goes to standard error only: the program
    // ends before start-up would show its errors.
    QCOMPARE(run.lines, QStringList{"window ZINTRA WARNING: ZINTRA can't start. Data file not found..."});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());  // nothing written, nothing left
}

void TestStartup::damagedSplashIsReported()
{
    // An archive whose splash picture is no picture: start-up goes on, and the
    // failure is in the box that lists start-up's errors.
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    const QString tools = qEnvironmentVariable("ZINTRA_TOOLS");
    QProcess make;
    make.setWorkingDirectory(dir.path());
    make.start(tools + "/zintra-content", {"members"});
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);
    fixtures::writeFile(dir.filePath("members/Main.bmp"), "not a picture");
    QProcess pack;
    pack.setWorkingDirectory(dir.path());
    pack.start(tools + "/zintra-pack", {"pack", "members/manifest", "-o", "zintra.dat"});
    QVERIFY(pack.waitForFinished(60000));
    QCOMPARE(pack.exitCode(), 0);
    const Run run = runSim(dir.path(), {"key F10"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList{guitest::errorBoxLine("Bitmap image is not valid (Main.bmp): zinazin.bmp")});
}

void TestStartup::damagedArchive()
{
    QTemporaryDir dir;
    QByteArray archive(24 * 2 + 4, '\0');
    archive[0] = 8;
    memcpy(archive.data() + 1, "Boom.wav", 8);
    archive[16] = 4;
    fixtures::writeFile(dir.filePath("zintra.dat"), archive);
    const Run run = runSim(dir.path(), {"dump"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines, QStringList{"window ZINTRA ERROR: ZINTRA can't start. Error in data file..."});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"zintra.dat"});
}

void TestStartup::shortSettingsFile()
{
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    fixtures::writeFile(dir.filePath("zintra.zin"), QByteArray(100, '\x01'));
    const Run run = runSim(dir.path(), {"new 0 0", "dump", "key F10"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.lines.value(0).startsWith(guitest::errorBoxLine("Read beyond end of file: zintra.zin")));
    QVERIFY(run.lines.contains("gameon 1 paused 0 dropheld 0 timer on interval 1485"));  // start-up completed
    QCOMPARE(guitest::readAll(dir.filePath("zintra.zin")).size(), 532);
}

void TestStartup::startupErrorsInOneBox_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::newRow("empty archive") << QByteArray();
    QTest::newRow("archive cut inside its directory") << QByteArray("\x08main.bmp", 9);
}

void TestStartup::startupErrorsInOneBox()
{
    // Every extraction fails, yet the player gets one box that names the first
    // failure and counts the others; each one is on standard error.
    QFETCH(QByteArray, archive);
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("zintra.dat"), archive);
    const Run run = runSim(dir.path(), {"key F10"});
    QCOMPARE(run.exitCode, 0);
    const QStringList errorBoxes = run.lines.filter(guitest::errorBoxLine(""));
    QCOMPARE(errorBoxes.size(), 1);
    QVERIFY2(errorBoxes[0].startsWith(guitest::errorBoxLine("Read beyond end of file: zintra.dat||And ")),
             qPrintable(errorBoxes[0]));
    const int more = errorBoxes[0].section("And ", 1).section(' ', 0, 0).toInt();
    QVERIFY(more >= 15);
    QCOMPARE(run.errors.count("Read beyond end of file: zintra.dat"), more + 1);
}

void TestStartup::withoutSoundfontOnlyMusicIsOff_data()
{
    // ZINTRA_SOUNDFONT, and the reason the box gives (the path follows it).
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a path with nothing there") << "/nowhere/none.sf2"
                                               << "ZINTRA_SOUNDFONT names no soundfont file";
    QTest::newRow("a folder") << "<folder>"
                              << "ZINTRA_SOUNDFONT names no soundfont file";
    // Told at once, from its header.
    QTest::newRow("a file that is no soundfont") << "<junk>"
                                                 << "The soundfont cannot be loaded";
    // Found only while the synthesizer loads it, on the background thread.
    QTest::newRow("a soundfont cut short") << "<truncated>"
                                           << "The soundfont cannot be loaded";
}

void TestStartup::withoutSoundfontOnlyMusicIsOff()
{
    QFETCH(QString, font);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    if (font == "<folder>") {
        font = dir.filePath("fonts");
        QVERIFY(QDir().mkdir(font));
    } else if (font == "<junk>") {
        font = dir.filePath("broken.sf2");
        fixtures::writeFile(font, QByteArray(1000, 'x'));
    } else if (font == "<truncated>") {
        QFile whole(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
        if (!whole.open(QIODevice::ReadOnly))
            QSKIP("no General MIDI soundfont to cut short");
        font = dir.filePath("short.sf2");
        fixtures::writeFile(font, whole.read(200000));
    }
    const Run run = runSim(dir.path(), {"settle", "key F10"}, {"ZINTRA_SOUNDFONT=" + font});
    const QString told = reason + ": " + font;
    QCOMPARE(run.lines, QStringList{"window ZINTRA: Music disabled: " + told + ".|Sound effects play."});
    QVERIFY2(run.errors.contains("no music: " + told), qPrintable(run.errors));
    QCOMPARE(run.exitCode, 0);
}

void TestStartup::secondCopyInTheFolder()
{
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    fixtures::writeFile(dir.filePath(".zintra.top.zintra-new-AbC123"), "left by a killed run");
    // This test process plays the first copy.
    QLockFile first(dir.filePath(".zintra.lck"));
    QVERIFY(first.tryLock(0));
    const QStringList before = filesIn(dir.path());
    const Run run = runSim(dir.path(), {"dump"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines, QStringList{"window ZINTRA: Zintra Classic is already running in this folder."});
    QCOMPARE(filesIn(dir.path()), before);  // not a file touched, not even the leftover
}

void TestStartup::staleLockAndLeftoversOfAKilledRun()
{
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    // The lock of a process that is gone: a pid no process has.
    fixtures::writeFile(dir.filePath(".zintra.lck"),
                        "999999999\nzintra\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    const QStringList leftovers = {".zintra.top.zintra-new-AbC123", ".zintra.zin.zintra-new-x0Y9zZ",
                                   ".zintra3.sav.zintra-new-QQQQQQ"};
    // A player's backups and copies, and the names older runs gave their
    // temporaries, which a player's file could have too.
    const QStringList kept = {"zintra.top.backup", "zintra1.sav.before", "zintra.top.AbC123", "my.top.AbC123"};
    for (const QString& name : leftovers + kept)
        fixtures::writeFile(dir.filePath(name), "x");
    const Run run = runSim(dir.path(), {"key F10"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.lines.isEmpty());
    QStringList expected = kept + QStringList{".zintra.lck", "zintra.dat", "zintra.zin"};
    expected.sort();
    QCOMPARE(filesIn(dir.path()), expected);  // the lock file stays for the next copy
}

void TestStartup::unknownCodePageIsNamed()
{
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    const Run run = runSim(dir.path(), {"key F10"}, {"ZINTRA_CODEPAGE=utf-8", "LANG=ru_RU.UTF-8", "LC_ALL="});
    QVERIFY2(
        run.errors.contains("ZINTRA_CODEPAGE=utf-8 is not a Windows ANSI code page (1250 to 1258); using 1251 instead"),
        qPrintable(run.errors));
}

// The program itself (not the headless driver), on the offscreen platform.
void TestStartup::aFileSizeLimitIsAnError()
{
    // Under ulimit -f 64 the first picture cannot be extracted whole: the game
    // says so and plays on, instead of dying by SIGXFSZ with the file cut short.
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    const Run run = runSim(dir.path(), {"key F10"}, {}, 64 * 1024);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(!run.lines.isEmpty() && run.lines.first().contains("File too large: zinazin.bmp"),
             qPrintable(run.lines.join('\n')));
    for (const QString& name : workingFiles)
        QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
}

void TestStartup::signalClosesLikeF10_data()
{
    // The moment the signal comes: after start-up (the last working file
    // made), as soon as the folder is locked (before the first window), or while a start-up box is up
    // (its line on standard error comes just before it). The close that
    // follows is the one of that moment: the working files go and the settings
    // are written; a start-up ending for a missing archive writes nothing and
    // ends as it would (exit code 1).
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("files");  // empty: not looked at
    const QStringList closed = {".zintra.lck", "zintra.dat", "zintra.zin"};
    QTest::newRow("SIGTERM (kill)") << int(SIGTERM) << "wav4.wav" << QStringList() << 0 << closed;
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT) << "wav4.wav" << QStringList() << 0 << closed;
    QTest::newRow("SIGHUP (logout)") << int(SIGHUP) << "wav4.wav" << QStringList() << 0 << closed;
    // Started by a launcher that blocked the signals it forwards: the game
    // unblocks what it handles.
    QTest::newRow("SIGHUP, blocked by the launcher")
        << int(SIGHUP) << "wav4.wav" << QStringList{"signals blocked"} << 0 << closed;
    QTest::newRow("SIGTERM, blocked by the launcher")
        << int(SIGTERM) << "wav4.wav" << QStringList{"signals blocked"} << 0 << closed;
    QTest::newRow("SIGTERM before the first window")
        << int(SIGTERM) << ".zintra.lck" << QStringList() << 0 << QStringList();
    QTest::newRow("SIGTERM during the sound driver's box")
        << int(SIGTERM) << "stderr:no sound:" << QStringList{"SDL_AUDIODRIVER=none-such"} << 0 << closed;
    QTest::newRow("SIGTERM during the music's box")
        << int(SIGTERM) << "stderr:no music:" << QStringList{"ZINTRA_SOUNDFONT=/none-such.sf2"} << 0 << closed;
    QTest::newRow("SIGTERM during the data file's box")
        << int(SIGTERM) << "stderr:Data file not found" << QStringList{"no archive"} << 1 << QStringList{".zintra.lck"};
}

void TestStartup::signalClosesLikeF10()
{
    QFETCH(int, signal);
    QFETCH(QString, moment);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess game;
    for (const QString& setting : environment) {
        if (setting == "no archive")
            QVERIFY(QFile::remove(dir.filePath("zintra.dat")));
        else if (setting == "signals blocked")
            game.setChildProcessModifier([] {
                sigset_t blocked;
                sigemptyset(&blocked);
                sigaddset(&blocked, SIGHUP);
                sigaddset(&blocked, SIGTERM);
                sigaddset(&blocked, SIGINT);
                ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
            });
        else
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    }
    game.setProcessEnvironment(env);
    game.setWorkingDirectory(dir.path());
    game.start(qEnvironmentVariable("ZINTRA_TOOLS") + "/zintra", QStringList());
    QVERIFY(game.waitForStarted());
    QByteArray errors;
    if (moment.startsWith("stderr:")) {
        const QByteArray line = moment.mid(7).toUtf8();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         game.waitForReadyRead(100);
                         errors += game.readAllStandardError();
                         return errors.contains(line);
                     },
                     30000),
                 errors.constData());
        QTest::qWait(300);  // the box comes up
    } else if (!moment.isEmpty()) {
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(dir.filePath(moment)); }, 30000));
    }
    ::kill(pid_t(game.processId()), signal);
    QVERIFY(game.waitForFinished(30000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);  // no crash, no death by the signal
    if (files.isEmpty()) {
        QVERIFY(game.exitCode() == 0 || game.exitCode() == 1);
        for (const QString& name : workingFiles)
            QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
        return;
    }
    QCOMPARE(game.exitCode(), exitCode);
    QCOMPARE(filesIn(dir.path()), files);
    if (files.contains("zintra.zin"))
        QCOMPARE(QFileInfo(dir.filePath("zintra.zin")).size(), 532);
}

void TestStartup::noDisplay()
{
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    QProcess game;
    game.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    game.setProcessEnvironment(env);
    game.start(qEnvironmentVariable("ZINTRA_TOOLS") + "/zintra", QStringList());
    QVERIFY(game.waitForFinished(30000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    const QStringList lines = QString::fromUtf8(game.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(
        lines,
        QStringList{"Zintra Classic: no display found (Qt platform \"xcb\"); start the game in a desktop session"});
    QCOMPARE(filesIn(dir.path()), QStringList{"zintra.dat"});
}

void TestStartup::tooFewResources_data()
{
    QTest::addColumn<int>("resource");
    QTest::addColumn<qulonglong>("limit");
    QTest::addColumn<QString>("said");
    QTest::newRow("12 open files")
        << int(RLIMIT_NOFILE) << qulonglong(12)
        << "too few open files allowed (12, at least 64 needed); raise the limit with ulimit -n";
    QTest::newRow("100 MB of address space") << int(RLIMIT_AS) << qulonglong(100) * 1024 * 1024
                                             << "too little memory allowed (100 MB of address space, at least 160 "
                                                "needed); raise the limit with ulimit -v";
}

void TestStartup::tooFewResources()
{
    // A resource limit the program cannot raise, below what its libraries need
    // to start (they would abort or crash): one line why, exit code 1, nothing
    // written.
    QFETCH(int, resource);
    QFETCH(qulonglong, limit);
    QFETCH(QString, said);
#if defined(__SANITIZE_ADDRESS__)
    if (resource == RLIMIT_AS)
        QSKIP("AddressSanitizer needs all the address space there is");
#endif
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    const QStringList before = filesIn(dir.path());
    QProcess game;
    game.setWorkingDirectory(dir.path());
    game.setChildProcessModifier([resource, limit] {
        struct rlimit value = {rlim_t(limit), rlim_t(limit)};
        ::setrlimit(resource, &value);
    });
    game.start(qEnvironmentVariable("ZINTRA_TOOLS") + "/zintra", QStringList());
    QVERIFY(game.waitForFinished(30000));
    QCOMPARE(game.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(game.readAllStandardError()).trimmed(), "Zintra Classic: " + said);
    QCOMPARE(filesIn(dir.path()), before);
}

ZINTRA_GUI_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
