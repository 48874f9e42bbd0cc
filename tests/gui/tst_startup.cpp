// Start-up and shutdown of the real program, each case in a fresh process and
// folder (through the headless driver): the settings file, the working files,
// and the missing, damaged and short files that start-up meets.

#include "GuiTest.h"

#include "files/Settings.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <climits>

namespace {

struct Run {
    int exitCode = -1;
    QStringList lines;
};

Run runSim(const QString& dir, const QStringList& script)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(qEnvironmentVariable("ZINTRA_TOOLS") + "/zintra-sim", QStringList());
    p.write((script.join('\n') + '\n').toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QStringList workingFiles = {"zinazin.bmp", "zintra.ico", "mid1.mid", "wav0.wav", "wav1.wav",
                                  "wav2.wav",    "wav3.wav",   "wav4.wav"};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstRunThenSecondRun();
    void storedPosition_data();
    void storedPosition();
    void missingArchive();
    void damagedArchive();
    void shortSettingsFile();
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
    const TSettingsRecord r = settings::decode(bytes);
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
    QVERIFY(!QFile::exists(dir.filePath("zintra.zin.tmp")));

    // The second start takes the switches from the file: F8 toggled in the
    // second run is written back, the position stays.
    run = runSim(dir.path(), {"key F8", "key F10"});
    const TSettingsRecord second = settings::decode(guitest::readAll(dir.filePath("zintra.zin")));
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
    writeFile(dir.filePath("zintra.zin"), settings::encode(r));
    const Run run = runSim(dir.path(), {"key F11", "key F10"});
    QCOMPARE(run.lines, QStringList{"window Boss options: Spreadsheet"});
    const TSettingsRecord back = settings::decode(guitest::readAll(dir.filePath("zintra.zin")));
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

void TestStartup::missingArchive()
{
    QTemporaryDir dir;
    const Run run = runSim(dir.path(), {"dump"});
    QCOMPARE(run.exitCode, 1);
    // The splash's failed extraction goes to standard error only: the program
    // ends before start-up would show its errors.
    QCOMPARE(run.lines, QStringList{"window ZINTRA WARNING: ZINTRA can't start. Data file not found..."});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());  // nothing written, nothing left
}

void TestStartup::damagedArchive()
{
    QTemporaryDir dir;
    QByteArray archive(24 * 2 + 4, '\0');
    archive[0] = 8;
    memcpy(archive.data() + 1, "Boom.wav", 8);
    archive[16] = 4;
    writeFile(dir.filePath("zintra.dat"), archive);
    const Run run = runSim(dir.path(), {"dump"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines, QStringList{"window ZINTRA ERROR: ZINTRA can't start. Error in data file..."});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"zintra.dat"});
}

void TestStartup::shortSettingsFile()
{
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    writeFile(dir.filePath("zintra.zin"), QByteArray(100, '\x01'));
    const Run run = runSim(dir.path(), {"new 0 0", "dump", "key F10"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.lines.value(0).startsWith("window Zintra Classic 1.03: Read beyond end of file: zintra.zin"));
    QVERIFY(run.lines.contains("gameon 1 paused 0 dropheld 0 timer on interval 1485"));  // start-up completed
    QCOMPARE(guitest::readAll(dir.filePath("zintra.zin")).size(), 532);
}

ZINTRA_GUI_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
