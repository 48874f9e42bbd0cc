/*
 * Checks file writing, head reading, removal, archive extraction and the current-directory guard
 * against a real file system. init() makes a temporary folder the current directory and cleanup()
 * goes back, so bare names such as a.bin land in that folder. The folder belongs to the test
 * object, so what one test leaves there is still present for the next. Failures come from an
 * injected fault, a file-size limit, real permissions or names that cannot be used. The write
 * tests then check both the reported error and what is left on disk.
 */
#include "FileLimit.h"
#include "Fixtures.h"
#include "core/codec/Archive.h"
#include "core/system/CurrentDir.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "core/system/Seams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using sys::FileOp;
using sys::IoError;

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Qt Test runs the slots in the order declared here. This one expects a.bin alone in the
    // shared folder, so it has to come before tests that leave other files.
    void atomicWriteReplacesWholeFile();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void writeBeyondSizeLimitKeepsOldFile_data();
    void writeBeyondSizeLimitKeepsOldFile();
    // Leaves zintra.dat behind, so it must stay after writeBeyondSizeLimitKeepsOldFile, whose
    // folder listing allows a.bin at most.
    void extractionBeyondSizeLimitNamesTheCause();
    void aProtectedFileIsKept_data();
    void aProtectedFileIsKept();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void readHeadOfShortAndLongFiles();
    void missingFileNamesItInTheError();
    void currentDirGuardRestores();

private:
    QTemporaryDir dir_;
    QString cwd_;
    // Optional, so that a test can end its faults halfway through; cleanup() ends them when a
    // failed check has returned early.
    std::optional<sys::ScopedSeams> faults_;
};

void TestFiles::init()
{
    // Taken before the change of directory, or cleanup() would stay in the temporary folder.
    cwd_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
}

void TestFiles::cleanup()
{
    faults_.reset();
    QDir::setCurrent(cwd_);
}

void TestFiles::atomicWriteReplacesWholeFile()
{
    sys::writeFileAtomic("a.bin", QByteArray(100, 'x'));
    // Shorter than the first content on purpose: writing over the old bytes without cutting the
    // file would leave 95 of the 100 x's behind.
    sys::writeFileAtomic("a.bin", "short");
    QCOMPARE(sys::readFileHead("a.bin", 1000), QByteArray("short"));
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
    // Written before the fault is installed, since the fault would make this write fail too.
    sys::writeFileAtomic("a.bin", "old contents");
    if (injected) {
        sys::Seams seams;
        // Answers Write operations with an error text and the others with nullopt, so the failure
        // comes at the writing of the data.
        seams.fileFault = [](FileOp op, const QString&) -> std::optional<QString> {
            if (op == FileOp::Write)
                return QStringLiteral("No space left on device");
            return std::nullopt;
        };
        faults_.emplace(std::move(seams));
    }
    try {
        sys::writeFileAtomic(target, "new");
        QFAIL("the write should have failed");
    } catch (const sys::IoError& e) {
        // The error must carry the name as the caller gave it, such as missing/a.bin, not a
        // temporary or absolute one.
        QCOMPARE(e.fileName(), target);
        QVERIFY(!e.text().isEmpty());
    }
    // Ended before reading back, so that the check sees the file without the seam.
    faults_.reset();
    QCOMPARE(sys::readFileHead("a.bin", 100), QByteArray("old contents"));
}

void TestFiles::writeBeyondSizeLimitKeepsOldFile_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<int>("newSize");
    QTest::newRow("old file, new one too large") << QByteArray("old contents") << 4096;
    QTest::newRow("old file, new one far too large") << QByteArray(1000, 'o') << 300000;
    // An empty old content stands for no file at all; the failed write must then leave none.
    QTest::newRow("no old file") << QByteArray() << 4096;
}

void TestFiles::writeBeyondSizeLimitKeepsOldFile()
{
    QFETCH(QByteArray, old);
    QFETCH(int, newSize);
    // The row before may have left its a.bin in the shared folder.
    QFile::remove("a.bin");
    if (!old.isEmpty())
        sys::writeFileAtomic("a.bin", old);
    try {
        // Lives inside the try block, after the old file is written, and is destroyed before the
        // handler and the checks below run.
        fixtures::FileSizeLimit limit(2048);
        sys::writeFileAtomic("a.bin", QByteArray(newSize, 'n'));
        QFAIL("a write beyond the size limit was reported as done");
    } catch (const sys::IoError& e) {
        QCOMPARE(e.fileName(), QStringLiteral("a.bin"));
        QCOMPARE(e.text(), QStringLiteral("File too large"));
    }
    if (old.isEmpty())
        QVERIFY(!QFile::exists("a.bin"));
    else
        QCOMPARE(sys::readFileHead("a.bin", 1 << 20), old);
    // Hidden files are listed too, so a leftover temporary with a leading dot would also be found.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), old.isEmpty() ? QStringList() : QStringList{"a.bin"});
}

void TestFiles::aProtectedFileIsKept_data()
{
    // Who writes (this process, or a child as the unprivileged user "nobody"),
    // the old file's owner and mode, and whether the write may replace it.
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<bool>("ownedByNobody");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("a file the player may write") << false << false << 0644 << true;
    QTest::newRow("write-protected by its owner") << false << false << 0444 << false;
    QTest::newRow("another user's file, read-only to us") << true << false << 0644 << false;
    // Renaming over a file needs write permission on the folder, not on the file, so the 0777
    // folder alone would not bring about this refusal.
    QTest::newRow("our own file, write-protected") << true << true << 0444 << false;
    QTest::newRow("our own file") << true << true << 0644 << true;
}

void TestFiles::aProtectedFileIsKept()
{
    // Real permissions, not the fault seam: a write the player may not make
    // fails with the system's reason, and the old file stays as it was.
    QFETCH(bool, asNobody);
    QFETCH(bool, ownedByNobody);
    QFETCH(int, mode);
    QFETCH(bool, replaced);
    const uid_t nobody = 65534;
    if (asNobody && ::geteuid() != 0)
        QSKIP("running as another user needs root");
    if (!asNobody && ::geteuid() != 0 && ownedByNobody)
        QSKIP("giving a file away needs root");
    QTemporaryDir shared;  // a folder anyone may write, as a shared one
    // QTemporaryDir makes its folder for the owner alone; without this the child could not reach
    // the file as another user.
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    const QByteArray file = QFile::encodeName(shared.filePath("zintra.zin"));
    fixtures::writeFile(shared.filePath("zintra.zin"), "old");
    if (ownedByNobody)
        QCOMPARE(::chown(file.constData(), nobody, nobody), 0);
    // Set after the content is written, because mode 0444 would stop an ordinary user from writing
    // "old".
    QCOMPARE(::chmod(file.constData(), mode_t(mode)), 0);

    QString error;
    if (asNobody) {
        int pipeFds[2];
        QCOMPARE(::pipe(pipeFds), 0);
        // Giving up root with setuid cannot be undone, so it happens in a child, which sends its
        // result back through the pipe. The child leaves by _exit, so that it does not run the
        // destructors that delete the temporary folders.
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            QByteArray answer = "done";
            // The group goes first: once the user is no longer root, setgid would be refused. A
            // failure here is sent as text, so it cannot pass for "done".
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                answer = "setuid failed";
            } else {
                try {
                    sys::writeFileAtomic(QFile::decodeName(file), "new");
                } catch (const sys::IoError& e) {
                    answer = e.text().toUtf8();
                }
            }
            (void)!::write(pipeFds[1], answer.constData(), size_t(answer.size()));
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        char buffer[256];
        // Waits until the child writes, or returns 0 if it ends without writing. That end of file
        // can come because the parent has closed its own write end.
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A failed read gives -1, which fromUtf8 would take as "up to the terminating zero", and
        // the buffer has none.
        const QString answer = QString::fromUtf8(buffer, n > 0 ? n : 0);
        if (answer != "done")
            error = answer;
    } else {
        try {
            sys::writeFileAtomic(QFile::decodeName(file), "new");
        } catch (const sys::IoError& e) {
            error = e.text();
        }
    }
    QCOMPARE(error, replaced ? QString() : QStringLiteral("Permission denied"));
    QCOMPARE(fixtures::readFile(shared.filePath("zintra.zin")), QByteArray(replaced ? "new" : "old"));
    QCOMPARE(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zintra.zin"});
}

void TestFiles::extractionBeyondSizeLimitNamesTheCause()
{
    // An archive with one member of 4000 bytes, extracted under a 2048-byte limit.
    QByteArray archive(48, '\0');
    archive[0] = 8;
    memcpy(archive.data() + 1, "main.bmp", 8);
    // The size goes in low byte first: 4000 is 0x0FA0, so byte 16 gets 0xA0 and byte 17 gets 0x0F.
    archive[16] = char(4000 & 0xff);
    archive[17] = char(4000 >> 8);
    archive += QByteArray(4000, 'b');
    // At 4048 bytes the archive itself is beyond the limit, so it is written before the limit
    // starts.
    sys::writeFileAtomic("zintra.dat", archive);
    try {
        fixtures::FileSizeLimit limit(2048);
        codec::archive::expandFrom("zintra.dat", "main.bmp");
        QFAIL("an extraction beyond the size limit was reported as done");
    } catch (const sys::IoError& e) {
        // The error names the file being written, not the member main.bmp that was asked for.
        QCOMPARE(e.message(), QStringLiteral("File too large: zinazin.bmp"));
    }
}

void TestFiles::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO without a writer") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("device") << "device";
}

void TestFiles::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QString name = kind + ".top";
    if (kind == "fifo" || kind == "folder")
        fixtures::putInTheWay(kind, name);
    else
        name = "/dev/zero";
    // Each of these would block or read forever if opened as it comes.
    QVERIFY(!sys::fileExists(name));
    QVERIFY_THROWS_EXCEPTION(sys::IoError, sys::readFileHead(name, 360));
    if (kind == "fifo") {
        QFile working("fifo.top");
        QVERIFY_THROWS_EXCEPTION(sys::IoError, sys::openWorkingFile(working));
        // The macro above checks just the exception type, so the call is repeated to compare the
        // message.
        try {
            sys::readFileHead(name, 360);
        } catch (const sys::IoError& e) {
            QCOMPARE(e.message(), QStringLiteral("Not a regular file: fifo.top"));
        }
    }
}

void TestFiles::readHeadOfShortAndLongFiles()
{
    sys::writeFileAtomic("f", "0123456789");
    QCOMPARE(sys::readFileHead("f", 4), QByteArray("0123"));
    // Asking for more than the file holds gives the 10 bytes there are, without padding or an
    // error.
    QCOMPARE(sys::readFileHead("f", 400), QByteArray("0123456789"));
}

void TestFiles::missingFileNamesItInTheError()
{
    QVERIFY(!sys::fileExists("nothing.here"));
    QVERIFY_THROWS_EXCEPTION(sys::IoError, sys::readFileHead("nothing.here", 4));
    try {
        sys::removeFile("nothing.here");
        QFAIL("removing a missing file should fail");
    } catch (const sys::IoError& e) {
        QVERIFY(e.message().endsWith("nothing.here"));
    }
}

void TestFiles::currentDirGuardRestores()
{
    QVERIFY(QDir().mkdir("sub"));
    const QString before = QDir::currentPath();
    {
        sys::CurrentDirGuard guard;
        QVERIFY(QDir::setCurrent("sub"));
    }
    QCOMPARE(QDir::currentPath(), before);
    // The block above tests the return at the end of the scope, this part an explicit restore()
    // while the guard still lives.
    sys::CurrentDirGuard guard;
    QVERIFY(QDir::setCurrent("/"));
    guard.restore();
    QCOMPARE(QDir::currentPath(), before);
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
