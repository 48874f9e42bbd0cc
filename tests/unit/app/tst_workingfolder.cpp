// The player's folder under any name: the lock, the settings' atomic replace
// and the leftovers of a killed run, in folders whose names are not valid text
// in the locale's encoding. The game works by names relative to its folder, so
// the folder's own name never has to survive a trip through text.

#include "CaughtStderr.h"
#include "Fixtures.h"
#include "app/PlayerFolder.h"
#include "app/WorkingFolder.h"
#include "core/codec/Settings.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "core/system/Seams.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The seams under which the program's ending is recorded in `ended` and
// thrown as an error, instead of ending the test.
sys::Seams endingRecordedIn(QString& ended)
{
    sys::Seams seams;
    seams.programEnd = [&ended](const QString&, const QString& text, bool) {
        ended = text;
        throw sys::IoError(text, QString());
    };
    return seams;
}

}  // namespace

class TestWorkingFolder : public QObject {
    Q_OBJECT
private slots:
    void anyFolderName_data();
    void anyFolderName();
    void onlyOurTemporariesGo_data();
    void onlyOurTemporariesGo();
    void aFolderThatCannotBeLocked_data();
    void aFolderThatCannotBeLocked();
    void playerFolder_data();
    void playerFolder();
};

void TestWorkingFolder::anyFolderName_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("UTF-8") << QByteArray("\xc3\xa9t\xc3\xa9 games");
    QTest::newRow("Latin-1") << QByteArray("\xe9t\xe9 games");
    QTest::newRow("CP1251") << QByteArray("\xe8\xe3\xf0\xfb");
    QTest::newRow("spaces and a quote") << QByteArray(" my 'games' ");
}

void TestWorkingFolder::anyFolderName()
{
    QFETCH(QByteArray, folder);
    QTemporaryDir base;
    const QByteArray path = QFile::encodeName(base.path()) + '/' + folder;
    QCOMPARE(::mkdir(path.constData(), 0700), 0);
    const int back = ::open(".", O_RDONLY | O_DIRECTORY);
    QCOMPARE(::chdir(path.constData()), 0);
    auto exists = [](const char* name) {
        struct stat st;
        return ::lstat(name, &st) == 0;
    };

    QString ended;
    sys::Seams seams = endingRecordedIn(ended);
    sys::ScopedSeams scope(std::move(seams));

    // A leftover of a killed run goes; the lock holds the folder.
    QFile leftover(QStringLiteral(".zintra.zin.zintra-new-AbC123"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    app::claimFolder();
    QVERIFY(ended.isEmpty());
    QVERIFY(exists(".zintra.lck"));
    QVERIFY(!exists(".zintra.zin.zintra-new-AbC123"));
    const int other = ::open(".zintra.lck", O_RDWR);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);  // as a second copy would find it
    QCOMPARE(errno, EWOULDBLOCK);
    ::close(other);

    // The settings are written, replaced and read back.
    TSettingsRecord record;
    record.Top = 12;
    record.BossTitle = QStringLiteral("Report");
    codec::settings::write(record);
    record.Top = 34;
    codec::settings::write(record);
    QCOMPARE(codec::settings::read().Top, 34);
    QCOMPARE(codec::settings::read().BossTitle, QStringLiteral("Report"));
    QCOMPARE(QDir().entryList({"zintra.zin*"}, QDir::Files | QDir::Hidden), QStringList{"zintra.zin"});

    app::releaseFolder();
    QVERIFY(exists(".zintra.lck"));  // kept for the next copy to lock
    QCOMPARE(::fchdir(back), 0);
    ::close(back);
}

void TestWorkingFolder::onlyOurTemporariesGo_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a TOP10 temporary") << QByteArray(".zintra.top.zintra-new-AbC123") << true;
    QTest::newRow("a slot temporary") << QByteArray(".zintra3.sav.zintra-new-x9Y8z7") << true;
    QTest::newRow("a player's backup of the table") << QByteArray("zintra.top.backup") << false;
    QTest::newRow("a player's copy of a slot") << QByteArray("zintra1.sav.before") << false;
    QTest::newRow("six letters after a file's name") << QByteArray("zintra.zin.AbC123") << false;
    QTest::newRow("another program's file") << QByteArray("notes.txt") << false;
    QTest::newRow("the marker, five letters") << QByteArray(".zintra.top.zintra-new-AbC12") << false;
    QTest::newRow("the marker, not hidden") << QByteArray("zintra.top.zintra-new-AbC123") << false;
    QTest::newRow("the marker, a sign among the six") << QByteArray(".zintra.top.zintra-new-AbC-23") << false;
}

void TestWorkingFolder::onlyOurTemporariesGo()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString back = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QFile(QFile::decodeName(name)).open(QIODevice::WriteOnly));
    app::claimFolder();
    app::releaseFolder();
    const bool gone = !QFile::exists(QFile::decodeName(name));
    QVERIFY(QDir::setCurrent(back));
    QCOMPARE(gone, removed);
}

void TestWorkingFolder::aFolderThatCannotBeLocked_data()
{
    // What is in the way; the reason told on standard error when the game
    // plays on without the lock, or nothing when it ends as another copy
    // holds the folder.
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder under the lock's name") << "folder"
                                                    << "Is a directory";
    QTest::newRow("a link under the lock's name") << "link"
                                                  << "Too many levels of symbolic links";
    QTest::newRow("a FIFO under the lock's name") << "fifo"
                                                  << "Not a regular file";
    QTest::newRow("a lock service that does not answer (ENOLCK)") << "no locks"
                                                                  << "No locks available";
    QTest::newRow("another copy holds it") << "held"
                                           << "";
}

void TestWorkingFolder::aFolderThatCannotBeLocked()
{
    // Another copy holding the folder ends the program with a box, before
    // anything in the folder is touched; any other reason leaves the game
    // playing without the lock, said once on standard error. Either way a
    // leftover temporary stays (another copy may be writing it).
    QFETCH(QString, inTheWay);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString back = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QFile(".zintra.top.zintra-new-AbC123").open(QIODevice::WriteOnly));
    int holder = -1;
    if (inTheWay == "folder" || inTheWay == "link" || inTheWay == "fifo")
        fixtures::putInTheWay(inTheWay, ".zintra.lck");
    if (inTheWay == "held") {
        holder = ::open(".zintra.lck", O_RDWR | O_CREAT, 0644);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    QString ended;
    sys::Seams seams = endingRecordedIn(ended);
    if (inTheWay == "no locks")
        seams.fileFault = [](sys::FileOp op, const QString&) -> std::optional<QString> {
            if (op == sys::FileOp::Lock)
                return QString::fromLocal8Bit(std::strerror(ENOLCK));
            return std::nullopt;
        };
    QStringList told;
    {
        sys::ScopedSeams scope(std::move(seams));
        fixtures::CaughtStderr caught;
        if (reason.isEmpty())
            QVERIFY_THROWS_EXCEPTION(sys::IoError, app::claimFolder());
        else
            app::claimFolder();
        app::releaseFolder();
        told = caught.lines();
    }
    const bool leftoverKept = QFile::exists(".zintra.top.zintra-new-AbC123");
    if (holder >= 0)
        ::close(holder);
    QVERIFY(QDir::setCurrent(back));
    if (reason.isEmpty()) {
        QCOMPARE(ended, QStringLiteral("Zintra Classic is already running in this folder."));
        QVERIFY(told.isEmpty());
    } else {
        QVERIFY(ended.isEmpty());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QStringLiteral("(%1: .zintra.lck); playing without the lock").arg(reason)),
                 qPrintable(told[0]));
    }
    QVERIFY(leftoverKept);
}

void TestWorkingFolder::playerFolder_data()
{
    // The folder an installed copy is given, relative to a scratch folder; the
    // error the player is shown (the folder's name then the reason), if any.
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("error");
    QTest::newRow("made with its parents") << QByteArray("data/zintra-classic") << ""
                                           << "";
    QTest::newRow("already there, an old link elsewhere") << QByteArray("data/zintra-classic") << "old link"
                                                          << "";
    QTest::newRow("the player's own archive there") << QByteArray("data/zintra-classic") << "own archive"
                                                    << "";
    QTest::newRow("a non-UTF-8 name") << QByteArray("d\xe9j\xe0/zintra-classic") << ""
                                      << "";
    QTest::newRow("no folder named: HOME unset")
        << QByteArray() << ""
        << "Zintra Classic cannot find a folder for its files: neither XDG_DATA_HOME nor HOME is set";
    QTest::newRow("a file in the way") << QByteArray("data/zintra-classic") << "file data"
                                       << "folder %1/data/zintra-classic: Not a directory";
    QTest::newRow("a dangling link in the way") << QByteArray("data/zintra-classic") << "dangling data"
                                                << "folder %1/data/zintra-classic: No such file or directory";
}

void TestWorkingFolder::playerFolder()
{
    QFETCH(QByteArray, folder);
    QFETCH(QString, setup);
    QFETCH(QString, error);
    QTemporaryDir base;
    const QByteArray root = QFile::encodeName(base.path());
    const QByteArray archive = root + "/installed.dat";
    if (setup == "file data")
        QVERIFY(QFile(base.filePath("data")).open(QIODevice::WriteOnly));
    if (setup == "dangling data")
        QCOMPARE(::symlink("nowhere", (root + "/data").constData()), 0);
    if (setup == "own archive") {
        QVERIFY(QDir(base.path()).mkpath("data/zintra-classic"));
        fixtures::writeFile(base.filePath("data/zintra-classic/zintra.dat"), "the player's own");
    }
    if (setup == "old link") {
        QVERIFY(QDir(base.path()).mkpath("data/zintra-classic"));
        QCOMPARE(::symlink("/old/zintra.dat", (root + "/data/zintra-classic/zintra.dat").constData()), 0);
    }
    const int back = ::open(".", O_RDONLY | O_DIRECTORY);
    qputenv("ZINTRA_ARCHIVE", archive);
    qputenv("ZINTRA_FOLDER", folder.isEmpty() ? QByteArray() : root + '/' + folder);
    const std::optional<QString> failed = app::enterPlayerFolder();
    qunsetenv("ZINTRA_ARCHIVE");
    qunsetenv("ZINTRA_FOLDER");
    char here[4096];
    const QByteArray current = ::getcwd(here, sizeof here) ? QByteArray(here) : QByteArray();
    char link[4096];
    const ssize_t n = ::readlink("zintra.dat", link, sizeof link);
    const QByteArray linked = n > 0 ? QByteArray(link, n) : QByteArray();
    QCOMPARE(::fchdir(back), 0);
    ::close(back);
    if (error.isEmpty()) {
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        QCOMPARE(current, QFileInfo(QFile::decodeName(root)).canonicalFilePath().toLocal8Bit() + '/' + folder);
        if (setup == "own archive") {
            QVERIFY(linked.isEmpty());  // no link: the file stays
            QCOMPARE(fixtures::readFile(base.filePath("data/zintra-classic/zintra.dat")),
                     QByteArray("the player's own"));
        } else {
            QCOMPARE(linked, archive);
        }
        return;
    }
    QVERIFY(failed);
    QVERIFY2(failed->endsWith(error.arg(base.path())), qPrintable(*failed));
}

QTEST_GUILESS_MAIN(TestWorkingFolder)
#include "tst_workingfolder.moc"
