// The data archive reader, on archives written byte by byte in the test from the
// documented layout (never by our own packer).

#include "Fixtures.h"
#include "core/codec/Archive.h"
#include "core/system/IoError.h"
#include "core/system/ProgramEnd.h"
#include "core/system/Seams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Thrown by the programEnd replacement set up in init(), so that a test can catch the end of the
// program and look at its message.
struct ProgramEnded {
    QString caption, text;
};

using fixtures::putLE;

// Builds one 24-byte directory entry: the length in byte 0, up to 15 name bytes from byte 1, the
// size at 16 and the offset at 20, with zeros in the unused name bytes. A lengthByte of 0 or more
// replaces the true length, which lets a row write a length that does not fit the name.
QByteArray entry(const QByteArray& name, qint32 size, qint32 offset, int lengthByte = -1)
{
    QByteArray e(24, '\0');
    e[0] = char(lengthByte < 0 ? name.size() : lengthByte);
    for (int i = 0; i < name.size() && i < 15; ++i)
        e[1 + i] = name[i];
    putLE(e, 16, size);
    putLE(e, 20, offset);
    return e;
}

// i * 7 alone would repeat every 256 bytes. The i / 251 term breaks that: byte 256 is seed + 1792
// + 1, one more than byte 0 after the cut to 8 bits, so a repeated or skipped block of 256 shows
// up.
QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + i / 251);
    return bytes;
}

// An archive with the members in order, their data one after another.
QByteArray buildArchive(const QList<QPair<QByteArray, QByteArray>>& members)
{
    QByteArray directory, data;
    for (const auto& [name, bytes] : members) {
        // The offset counts from the start of the data area, so it has to be taken before the
        // member's bytes are appended. In standardArchive() the offsets come out as 0, 300, 400,
        // 600 and 750.
        directory += entry(name, qint32(bytes.size()), qint32(data.size()));
        data += bytes;
    }
    // An entry with an empty name ends the directory, and the data area starts right behind it.
    return directory + entry("", 0, 0) + data;
}

// Seeds and lengths all differ, so a mix-up of two members fails on content and on size.
const QByteArray mainPicture = pattern(300, 'M');
const QByteArray pausePicture = pattern(200, 'P');
const QByteArray boom = pattern(100, 'B');
const QByteArray music = pattern(150, 'm');

// Main.bmp has to stay first, or the reader refuses the whole archive, whatever member is asked
// for.
QByteArray standardArchive()
{
    return buildArchive({{"Main.bmp", mainPicture},
                         {"Boom.wav", boom},
                         {"Pause.bmp", pausePicture},
                         {"Morvel.mid", music},
                         {"zinico.bmp", pattern(64, 'i')}});
}

// Writes into the current directory, which init() has set to the temporary folder. A failed check
// in here returns only from this helper; the calling test runs on, already marked as failed.
void writeArchive(const QByteArray& bytes)
{
    QFile f("zintra.dat");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The marker tells a file that cannot be opened from one that is there but empty, as an unknown
// member leaves it.
QByteArray contents(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// The reader works through process-wide state: the current directory, WavCounter and the
// programEnd seam. Qt calls init() and cleanup() around each data row, so every row starts from
// the same state and the expected file names do not depend on the order of the rows.
class TestArchive : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void extraction_data();
    void extraction();
    void damagedFirstEntry_data();
    void damagedFirstEntry();
    void zinicoTwiceOverwrites();
    void counterAdvancesAcrossFailure();
    void counterIsSignedEightBit();
    void missingArchive();
    void whateverStandsUnderAWorkingFileName_data();
    void whateverStandsUnderAWorkingFileName();

private:
    QTemporaryDir dir_;
    QString cwd_;
    // Optional so that the replacement can start in init() and end in cleanup(), while the object
    // itself lives through all tests.
    std::optional<sys::ScopedSeams> seams_;
};

void TestArchive::init()
{
    cwd_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    // One folder serves all tests, so the files of the row before are removed. This filter passes
    // over folders, FIFOs and dangling links; the test that makes those clears them itself.
    for (const QString& f : QDir().entryList(QDir::Files))
        QFile::remove(f);
    // The expected names, such as wav0.wav, rely on the counter starting at 0.
    WavCounter = 0;
    sys::Seams seams;
    // Throwing leaves ExpandFile at the point where the program would have ended, so no code
    // behind that call runs.
    seams.programEnd = [](const QString& caption, const QString& text, bool) { throw ProgramEnded{caption, text}; };
    seams_.emplace(std::move(seams));
}

void TestArchive::cleanup()
{
    seams_.reset();
    // Leaves the temporary folder before dir_ goes away with the test object.
    QDir::setCurrent(cwd_);
}

void TestArchive::extraction_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("workingFile");
    QTest::addColumn<QByteArray>("expected");  // "<ioerror>" when the extraction must fail

    const QByteArray io = "<ioerror>";
    QTest::newRow("first member found when asked for") << standardArchive() << "Main.bmp"
                                                       << "zinazin.bmp" << mainPicture;
    QTest::newRow("pause.BMP finds Pause.bmp") << standardArchive() << "pause.BMP"
                                               << "zinazin.bmp" << pausePicture;
    // Without the full .bmp ending the request takes the wav branch: it uses up a number and, as
    // no member has that name, leaves an empty file.
    QTest::newRow("Pause.bm is a wav name, not found") << standardArchive() << "Pause.bm"
                                                       << "wav0.wav" << QByteArray();
    QTest::newRow("wav member to numbered file") << standardArchive() << "BOOM.WAV"
                                                 << "wav0.wav" << boom;
    QTest::newRow("midi member") << standardArchive() << "morvel.MID"
                                 << "mid1.mid" << music;
    QTest::newRow("zinico in any case") << standardArchive() << "ZINICO.bmp"
                                        << "zintra.ico" << pattern(64, 'i');
    QTest::newRow("unknown name gives empty file") << standardArchive() << "Nothing.bmp"
                                                   << "zinazin.bmp" << QByteArray();
    // This size and the next differ by one byte, and both must come back whole. The second member
    // also starts at offset 10, not at 0.
    QTest::newRow("member of 57344 bytes") << buildArchive({{"main.bmp", pattern(57344, 'a')}}) << "main.bmp"
                                           << "zinazin.bmp" << pattern(57344, 'a');
    QTest::newRow("member of 57345 bytes")
        << buildArchive({{"main.bmp", pattern(10, 'x')}, {"big.mid", pattern(57345, 'b')}}) << "big.mid"
        << "mid1.mid" << pattern(57345, 'b');
    // The first entry points behind the second one's data: main.bmp is the 3 bytes at offset 5,
    // b.wav the 5 bytes at 0.
    QTest::newRow("members in any order in the data area")
        << (entry("main.bmp", 3, 5) + entry("b.wav", 5, 0) + entry("", 0, 0) + "BBBBBMMM") << "b.wav"
        << "wav0.wav" << QByteArray("BBBBB");
    // The length byte says 200, but the name field holds 15 bytes, so the name is read as those 15
    // letters and still matches.
    QTest::newRow("name length byte above 15 clamped")
        << (entry("main.bmp", 1, 0) + entry("abcdefghijklmno", 2, 1, 200) + entry("", 0, 0) + "M12")
        << "abcdefghijklmno"
        << "wav0.wav" << QByteArray("12");
    // The last byte of the archive is cut off, which leaves 99 of the 100 bytes of cut.wav.
    QTest::newRow("short data area")
        << (buildArchive({{"main.bmp", pattern(10, 'x')}, {"cut.wav", pattern(100, 'c')}}).chopped(1)) << "cut.wav"
        << "wav0.wav" << io;
    // The file ends after two entries. The request fails although its own entry is there to be
    // read.
    QTest::newRow("missing terminator") << (entry("main.bmp", 1, 0) + entry("a.wav", 1, 0)) << "a.wav"
                                        << "wav0.wav" << io;
    QTest::newRow("negative size of requested member")
        << (entry("main.bmp", 1, 0) + entry("a.wav", -5, 0) + entry("", 0, 0) + "M") << "a.wav"
        << "wav0.wav" << io;
    QTest::newRow("huge size of requested member")
        << (entry("main.bmp", 1, 0) + entry("a.wav", 0x7fffffff, 0) + entry("", 0, 0) + "M") << "a.wav"
        << "wav0.wav" << io;
    // Three entries put the data area at byte 72, so an offset of -200 points to before the start
    // of the file.
    QTest::newRow("negative offset of requested member")
        << (entry("main.bmp", 1, 0) + entry("a.wav", 1, -200) + entry("", 0, 0) + "M") << "a.wav"
        << "wav0.wav" << io;
    // 0x7ffffff0 is 2147483632; with the 72 bytes of directory the position passes the largest
    // 32-bit value, 2147483647.
    QTest::newRow("huge offset of requested member")
        << (entry("main.bmp", 1, 0) + entry("a.wav", 1, 0x7ffffff0) + entry("", 0, 0) + "M") << "a.wav"
        << "wav0.wav" << io;
    // With no first entry to judge, this is a read error, not the end of the program.
    QTest::newRow("empty archive file") << QByteArray() << "a.wav"
                                        << "wav0.wav" << io;
}

void TestArchive::extraction()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, request);
    QFETCH(QString, workingFile);
    QFETCH(QByteArray, expected);
    writeArchive(archive);
    if (expected == "<ioerror>") {
        try {
            ExpandFile(request);
            QFAIL("the extraction should have failed");
        } catch (const sys::IoError& e) {
            // The error has to name the archive, not the working file.
            QCOMPARE(e.fileName(), QStringLiteral("zintra.dat"));
        }
        return;
    }
    QCOMPARE(ExpandFile(request), workingFile);
    QCOMPARE(contents(workingFile), expected);
}

void TestArchive::damagedFirstEntry_data()
{
    QTest::addColumn<QByteArray>("firstName");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("upper case") << QByteArray("MAIN.BMP") << true;
    QTest::newRow("lower case") << QByteArray("main.bmp") << true;
    QTest::newRow("mixed case") << QByteArray("mAiN.bMp") << true;
    QTest::newRow("trailing blank") << QByteArray("main.bmp ") << false;
    QTest::newRow("main.bm") << QByteArray("main.bm") << false;
    QTest::newRow("another member first") << QByteArray("Boom.wav") << false;
    // The escape stops at the i, which is no hex digit, so the name has eight bytes like main.bmp
    // and differs in one.
    QTest::newRow("accented letters are not folded") << QByteArray("m\xc1in.bmp") << false;
}

void TestArchive::damagedFirstEntry()
{
    QFETCH(QByteArray, firstName);
    QFETCH(bool, accepted);
    // The request is for the second member, which is intact, so a refusal can only come from the
    // check of the first entry.
    writeArchive(buildArchive({{firstName, mainPicture}, {"x.wav", boom}}));
    for (int call = 0; call < 2; ++call) {  // refused on every call, not only the first
        try {
            // The second call gets another number, so the file is read back under the name that
            // was returned.
            const QString name = ExpandFile("x.wav");
            QVERIFY(accepted);
            QCOMPARE(contents(name), boom);
        } catch (const ProgramEnded& end) {
            QVERIFY(!accepted);
            QCOMPARE(end.caption, QStringLiteral("ZINTRA ERROR"));
            QCOMPARE(end.text, QStringLiteral("ZINTRA can't start. Error in data file..."));
        }
    }
}

void TestArchive::zinicoTwiceOverwrites()
{
    writeArchive(standardArchive());
    QCOMPARE(ExpandFile("zinico.bmp"), QStringLiteral("zintra.ico"));
    // Makes the old icon longer than the member's 64 bytes; a rewrite that did not cut the file
    // would leave a tail.
    QFile::resize("zintra.ico", 1000);
    QCOMPARE(ExpandFile("ZinIco.Bmp"), QStringLiteral("zintra.ico"));
    QCOMPARE(contents("zintra.ico"), pattern(64, 'i'));
    // The icon has a fixed name and uses up no number.
    QCOMPARE(int(WavCounter), 0);
}

void TestArchive::counterAdvancesAcrossFailure()
{
    writeArchive(standardArchive());
    QCOMPARE(ExpandFile("Boom.wav"), QStringLiteral("wav0.wav"));
    QFile::remove("zintra.dat");
    // The failed call still takes number 1, which is why the next success is wav2.wav.
    QVERIFY_THROWS_EXCEPTION(sys::IoError, ExpandFile("Boom.wav"));
    writeArchive(standardArchive());
    QCOMPARE(ExpandFile("Boom.wav"), QStringLiteral("wav2.wav"));
    QCOMPARE(contents("wav2.wav"), boom);
}

void TestArchive::counterIsSignedEightBit()
{
    writeArchive(standardArchive());
    // The last positive value of a signed 8-bit counter. The call that uses it wraps the counter
    // to -128, and the sign goes into the file name.
    WavCounter = 127;
    QCOMPARE(ExpandFile("Boom.wav"), QStringLiteral("wav127.wav"));
    QCOMPARE(ExpandFile("Boom.wav"), QStringLiteral("wav-128.wav"));
}

void TestArchive::missingArchive()
{
    try {
        // init() has emptied the folder, so there is no zintra.dat. A ProgramEnded here would not
        // be caught below and would fail the test.
        ExpandFile("Main.bmp");
        QFAIL("a missing archive must fail");
    } catch (const sys::IoError& e) {
        QCOMPARE(e.fileName(), QStringLiteral("zintra.dat"));
    }
}

void TestArchive::whateverStandsUnderAWorkingFileName_data()
{
    // The working files are the game's own scratch files: made anew, never
    // written through a link, so nothing outside the folder ever changes.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("workingFile");
    QTest::addColumn<QString>("kind");
    for (const auto& [request, working] : {std::pair<QString, QString>{"Pause.bmp", "zinazin.bmp"},
                                           {"zinico.bmp", "zintra.ico"},
                                           {"Boom.wav", "wav0.wav"},
                                           {"Morvel.mid", "mid1.mid"}}) {
        // Each of the four requests meets each of the six obstacles, 24 rows in all.
        for (const QString kind : {"a link to a file elsewhere", "a dangling link", "a link to a folder", "a folder",
                                   "a FIFO", "an old working file"})
            QTest::newRow(qPrintable(working + ": " + kind)) << request << working << kind;
    }
}

void TestArchive::whateverStandsUnderAWorkingFileName()
{
    QFETCH(QString, request);
    QFETCH(QString, workingFile);
    QFETCH(QString, kind);
    writeArchive(standardArchive());
    // Stands for the world outside the working folder. Its notes.txt exists only in the first kind
    // of row; in the others it must not appear.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("notes.txt");
    const QByteArray notes("the player's own notes\n");
    const QByteArray name = QFile::encodeName(workingFile);
    if (kind == "a link to a file elsewhere") {
        QFile t(target);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(notes);
        t.close();
        QVERIFY(QFile::link(target, workingFile));
    } else if (kind == "a dangling link") {
        // The target is not created, so a write through the link would bring notes.txt into being
        // and fail the check at the end.
        QVERIFY(QFile::link(target, workingFile));
    } else if (kind == "a link to a folder") {
        QVERIFY(QFile::link(elsewhere.path(), workingFile));
    } else if (kind == "a folder") {
        fixtures::putInTheWay("folder", workingFile);
    } else if (kind == "a FIFO") {
        fixtures::putInTheWay("fifo", workingFile);
    } else {
        QFile old(workingFile);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));  // longer than the member
    }
    // Links and old files are replaced, while a folder or a FIFO makes the extraction fail and
    // name the working file.
    const bool refused = kind == "a folder" || kind == "a FIFO";
    try {
        QCOMPARE(ExpandFile(request), workingFile);
        QVERIFY(!refused);
        struct stat st;
        // lstat looks at the name itself. stat would follow a link that was left in place and
        // report its target as a regular file.
        QCOMPARE(::lstat(name.constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        const QByteArray member = request == "Pause.bmp" ? pausePicture
            : request == "Boom.wav"                      ? boom
            : request == "Morvel.mid"                    ? music
                                                         : pattern(64, 'i');
        QCOMPARE(contents(workingFile), member);
    } catch (const sys::IoError& e) {
        QVERIFY2(refused, qPrintable(e.message()));
        QCOMPARE(e.message(), "Not a regular file: " + workingFile);
    }
    // Nothing outside the folder changed.
    QCOMPARE(contents(target), kind == "a link to a file elsewhere" ? notes : QByteArray("<missing>"));
    // QDir::System also lists dangling links and FIFOs, so anything new in there is counted.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
             kind == "a link to a file elsewhere" ? 1 : 0);
    // rmdir clears an empty folder and unlink a file, link or FIFO; the one that does not fit does
    // nothing. The next row may need the same name free.
    QDir().rmdir(workingFile);
    ::unlink(name.constData());
}

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
