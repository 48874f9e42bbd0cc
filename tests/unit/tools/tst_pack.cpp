// The packing tool, run as a program: a folder round-trips through pack, list and
// extract, and bad input is refused with a message and a non-zero exit code.

#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each slot starts the real program in a temporary directory and judges it only by exit code,
// output and the files it leaves.
class TestPack : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void refusesBadInput_data();
    void refusesBadInput();

private:
    struct Result {
        int exitCode;
        QString out, err;
    };
    // Runs the tool to its end and collects what it said. A crash is reported as -1, so it can
    // never pass for the exit code 0 that roundTrip() expects.
    Result pack(const QStringList& args, const QString& workDir);
    QTemporaryDir dir_;
};

TestPack::Result TestPack::pack(const QStringList& args, const QString& workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    // ZINTRA_TOOLS has to name the directory that holds the program.
    p.start(qEnvironmentVariable("ZINTRA_TOOLS") + "/zintra-pack", args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void TestPack::roundTrip()
{
    const QString in = dir_.filePath("in");
    QDir().mkpath(in);
    // 70000 bytes is more than a 16-bit size can hold (65535), so a size cut to 16 bits would show
    // up in the listing and in the extracted bytes.
    fixtures::writeFile(in + "/Boom.wav", QByteArray(70000, 'b'));
    fixtures::writeFile(in + "/Main.bmp", "splash");
    fixtures::writeFile(in + "/Ab.mid", "music");

    const QString out = dir_.filePath("out");
    QDir().mkpath(out);
    QCOMPARE(pack({"pack", in, "-o", out + "/zintra.dat"}, out).exitCode, 0);

    const Result list = pack({"list", "zintra.dat"}, out);
    QCOMPARE(list.exitCode, 0);
    const QStringList lines = list.out.split('\n', Qt::SkipEmptyParts);
    // A failed QCOMPARE leaves the function, so the indexing below relies on this count.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("Main.bmp"));  // first, whatever the sort order says
    QVERIFY(lines[1].startsWith("Ab.mid"));
    QVERIFY(lines[2].contains("70000"));

    // The name is asked for in another case than it was packed in, and the tool prints the name of
    // the file it wrote.
    const Result extract = pack({"extract", "zintra.dat", "BOOM.wav"}, out);
    QCOMPARE(extract.exitCode, 0);
    QCOMPARE(extract.out.trimmed(), QStringLiteral("wav0.wav"));
    QFile wav(out + "/wav0.wav");
    QVERIFY(wav.open(QIODevice::ReadOnly));
    QCOMPARE(wav.readAll(), QByteArray(70000, 'b'));
}

void TestPack::refusesBadInput_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message");
    // "sixteen_chars.wa" has 16 characters, one over the limit. Main.bmp is in the first three
    // rows so that its absence cannot be the cause of the refusal.
    QTest::newRow("name longer than 15") << QStringList{"Main.bmp", "sixteen_chars.wa"} << "1 to 15 characters";
    // The manifest lists both names even on a file system that treats them as one file.
    QTest::newRow("names colliding by case") << QStringList{"Main.bmp", "a.wav", "A.WAV"} << "collides";
    QTest::newRow("empty member") << QStringList{"Main.bmp", "empty.wav"} << "empty";
    QTest::newRow("no main picture") << QStringList{"a.wav"} << "main.bmp";
}

void TestPack::refusesBadInput()
{
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    // A new directory for each row, so the last check cannot find an archive from an earlier one.
    QTemporaryDir work;
    QFile manifest(work.filePath("manifest"));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    for (const QString& f : files) {
        fixtures::writeFile(work.filePath(f), f == "empty.wav" ? QByteArray() : f.toUtf8());
        manifest.write(f.toUtf8() + "\n");
    }
    // Closing flushes the names to disk before the other process reads them.
    manifest.close();
    const Result r = pack({"pack", "manifest", "-o", "zintra.dat"}, work.path());
    QVERIFY(r.exitCode != 0);
    // A crash also gives a non-zero code; the expected message shows that the input was really
    // refused.
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(work.filePath("zintra.dat")));
}

QTEST_GUILESS_MAIN(TestPack)
#include "tst_pack.moc"
