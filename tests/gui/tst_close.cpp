// The closing sequence in a running program: working files deleted, players
// closed, settings written, also when a working file is already gone.

#include "GuiTest.h"

#include "Driver.h"
#include "FileLimit.h"
#include "audio/MediaPlayer.h"
#include "audio/Seams.h"
#include "core/codec/Archive.h"
#include "core/codec/Settings.h"
#include "core/system/Files.h"
#include "core/system/Seams.h"
#include "windows/Game_fm.h"

class TestClose : public QObject {
    Q_OBJECT
private slots:
    void orderOfStartAndClose();
    void closeWithMusicFileAlreadyDeleted();
    void settingsWriteFailureKeepsOldFile_data();
    void settingsWriteFailureKeepsOldFile();
};

void TestClose::orderOfStartAndClose()
{
    // Every extraction (a working file written), deletion and player operation,
    // in the order they happen: at start-up the players open before the
    // pictures load and the music starts after them; at the close the closing
    // sound starts, the picture and icon files go, then the players close,
    // then the sound and music files go and the settings are written.
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    WavCounter = 0;  // each test is a run of its own: the sounds go to wav0..wav4
    QStringList events;
    sys::Seams seams = sys::seams();
    seams.fileFault = [&events](sys::FileOp op, const QString& name) -> std::optional<QString> {
        if (op == sys::FileOp::Write)
            events << "write " + name;
        else if (op == sys::FileOp::Remove)
            events << "remove " + name;
        return std::nullopt;
    };
    sys::ScopedSeams fileRecorder(std::move(seams));
    audio::Seams players = audio::seams();
    players.players = [&events](const audio::MediaPlayer& p, const char* op) { events << p.name() + ' ' + op; };
    audio::ScopedSeams playerRecorder(std::move(players));
    sim::Driver driver(*desktop::Application::instance());
    const QStringList pictures(12, QStringLiteral("write zinazin.bmp"));  // cells 0..7, flag, title, TOP10, pause
    QCOMPARE(events,
             (QStringList{"write zinazin.bmp", "write zintra.ico", "write mid1.mid", "write wav0.wav", "write wav1.wav",
                          "write wav2.wav", "write wav3.wav", "write wav4.wav", "mpMidi open", "mpDown open",
                          "mpBoom open", "mpTable open", "mpCong open", "mpLine open"} +
              pictures + QStringList{"mpMidi play"}));
    events.clear();
    fmGame->close();
    QCOMPARE(events,
             (QStringList{"mpBoom play", "remove zinazin.bmp", "remove zintra.ico", "mpDown close", "mpTable close",
                          "mpCong close", "mpLine close", "mpBoom close", "mpMidi close", "remove wav0.wav",
                          "remove wav1.wav", "remove wav2.wav", "remove wav3.wav", "remove wav4.wav", "remove mid1.mid",
                          "write zintra.zin"}));
}

void TestClose::closeWithMusicFileAlreadyDeleted()
{
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    WavCounter = 0;
    sim::Driver driver(*desktop::Application::instance());
    QVERIFY(fmGame->sound.mpMidi.isOpen());
    QVERIFY(QFile::remove("mid1.mid"));
    QVERIFY(QFile::exists("wav4.wav"));
    QStringList ops;
    audio::Seams seams = audio::seams();
    seams.players = [&](const audio::MediaPlayer& p, const char* op) { ops << p.name() + ' ' + op; };
    audio::ScopedSeams recorder(std::move(seams));
    fmGame->sound.EffectsOn = 0;  // the closing sound plays with effects off too
    fmGame->close();
    QCOMPARE(ops,
             (QStringList{"mpBoom play", "mpDown close", "mpTable close", "mpCong close", "mpLine close",
                          "mpBoom close", "mpMidi close"}));
    QCOMPARE(QFileInfo("zintra.zin").size(), 532);
    QVERIFY(!fmGame->sound.mpMidi.isOpen() && !fmGame->sound.mpBoom.isOpen());
    QCOMPARE(QDir().entryList(QDir::Files), (QStringList{"zintra.dat", "zintra.zin"}));
}

void TestClose::settingsWriteFailureKeepsOldFile_data()
{
    QTest::addColumn<bool>("realFailure");
    QTest::addColumn<QString>("message");
    QTest::newRow("injected") << false << "No space left on device: zintra.zin";
    QTest::newRow("file size limit") << true << "File too large: zintra.zin";
}

void TestClose::settingsWriteFailureKeepsOldFile()
{
    // A failed write of the settings is reported, the old file stays whole.
    QFETCH(bool, realFailure);
    QFETCH(QString, message);
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    TSettingsRecord record;
    record.BossTitle = QStringLiteral("Kept");
    const QByteArray old = codec::settings::encode(record);
    QFile f("zintra.zin");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.close();
    QStringList shown;
    sim::Driver driver(*desktop::Application::instance(), [&](const QString& line) { shown << line; });
    if (realFailure) {
        fixtures::FileSizeLimit limit(100);
        fmGame->close();
    } else {
        sys::Seams seams = sys::seams();
        seams.fileFault = [](sys::FileOp op, const QString& name) -> std::optional<QString> {
            if (op == sys::FileOp::Write && name == "zintra.zin")
                return QStringLiteral("No space left on device");
            return std::nullopt;
        };
        sys::ScopedSeams scope(std::move(seams));
        fmGame->close();
    }
    QCOMPARE(shown, QStringList{guitest::errorBoxLine("") + message});
    QCOMPARE(guitest::readAll("zintra.zin"), old);
    QCOMPARE(QDir().entryList({"zintra.zin*"}, QDir::Files | QDir::Hidden), QStringList{"zintra.zin"});
}

ZINTRA_GUI_TEST_MAIN(TestClose)
#include "tst_close.moc"
