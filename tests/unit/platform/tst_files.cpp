/*
 * These tests write, read and remove small files through the platform functions and check both the
 * contents and the errors thrown. They work with relative names: init() enters a temporary folder
 * before each test and cleanup() returns to the former one. The folder is shared by all the tests,
 * so files left by one are still there for the next. Disk failures are simulated by a global hook,
 * which has to be cleared before ordinary writes can succeed again.
 */
#include "platform/CurrentDir.h"
#include "platform/Files.h"
#include "platform/IoError.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using platform::FileOp;
using platform::IoError;

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void atomicWriteReplacesWholeFile();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void readHeadOfShortAndLongFiles();
    void missingFileNamesItInTheError();
    void currentDirGuardRestores();

private:
    QTemporaryDir dir_;
    QString cwd_;
};

void TestFiles::init()
{
    cwd_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
}

// Runs after a failed test too. A failed check returns early from failedWriteKeepsOldFile(), and
// the hook would otherwise stay set for the following tests.
void TestFiles::cleanup()
{
    platform::setFileFaultHook({});
    QDir::setCurrent(cwd_);
}

void TestFiles::atomicWriteReplacesWholeFile()
{
    platform::writeFileAtomic("a.bin", QByteArray(100, 'x'));
    platform::writeFileAtomic("a.bin", "short");
    QCOMPARE(platform::readFileHead("a.bin", 1000), QByteArray("short"));
    // The listing must hold a.bin alone, so this test has to run before those that leave other
    // files in the shared folder.
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{"a.bin"});  // no temporary left behind
}

void TestFiles::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("injected");
    QTest::newRow("injected disk failure") << "a.bin" << true;
    QTest::newRow("folder does not exist") << "missing/a.bin" << false;
}

void TestFiles::failedWriteKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, injected);
    platform::writeFileAtomic("a.bin", "old contents");
    // The hook gives an error text for the write operation and nullopt for the others, so just the
    // write is made to fail.
    if (injected)
        platform::setFileFaultHook([](FileOp op, const QString&) -> std::optional<QString> {
            if (op == FileOp::Write)
                return QStringLiteral("No space left on device");
            return std::nullopt;
        });
    try {
        platform::writeFileAtomic(target, "new");
        QFAIL("the write should have failed");
    } catch (const IoError& e) {
        // The error carries the name as the caller gave it, "missing/a.bin" in the second row, not
        // an absolute path.
        QCOMPARE(e.fileName(), target);
        QVERIFY(!e.text().isEmpty());
    }
    platform::setFileFaultHook({});
    QCOMPARE(platform::readFileHead("a.bin", 100), QByteArray("old contents"));
}

void TestFiles::readHeadOfShortAndLongFiles()
{
    platform::writeFileAtomic("f", "0123456789");
    QCOMPARE(platform::readFileHead("f", 4), QByteArray("0123"));
    // Asking for more bytes than the file has returns what is there and is not an error.
    QCOMPARE(platform::readFileHead("f", 400), QByteArray("0123456789"));
}

void TestFiles::missingFileNamesItInTheError()
{
    QVERIFY(!platform::fileExists("nothing.here"));
    QVERIFY_THROWS_EXCEPTION(IoError, platform::readFileHead("nothing.here", 4));
    try {
        platform::removeFile("nothing.here");
        QFAIL("removing a missing file should fail");
    } catch (const IoError& e) {
        QVERIFY(e.message().endsWith("nothing.here"));
    }
}

void TestFiles::currentDirGuardRestores()
{
    QVERIFY(QDir().mkdir("sub"));
    const QString before = QDir::currentPath();
    {
        // The inner block ends the guard's life, so its destructor has to bring the folder back.
        platform::CurrentDirGuard guard;
        QVERIFY(QDir::setCurrent("sub"));
    }
    QCOMPARE(QDir::currentPath(), before);
    platform::CurrentDirGuard guard;
    QVERIFY(QDir::setCurrent("/"));
    // Here the guard is still alive: restore() must work on call, without waiting for the
    // destructor.
    guard.restore();
    QCOMPARE(QDir::currentPath(), before);
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
