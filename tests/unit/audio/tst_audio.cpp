// The real sound engine on SDL's disk driver: an effect and then the music are
// rendered through the mixer into a file, which must hold the effect, a pause,
// and then the music.

#include "Content.h"
#include "Fixtures.h"
#include "audio/AudioEngine.h"
#include "audio/MediaPlayer.h"
#include "audio/Seams.h"
#include "audio/Voices.h"
#include "core/system/IoError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <optional>
#include <sys/stat.h>

class TestAudio : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void anOpenThatDoesNotAnswer();
    void effectThenMusic();
    void playSemantics();
    void musicReachesItsEndAndPlaysAgain();
    void silenceClosesTheDevice();
    void backendChoice_data();
    void backendChoice();
    void whatMakesAVoice_data();
    void whatMakesAVoice();

private:
    QTemporaryDir dir_;
    QString write(const QString& name, const QByteArray& bytes);
};

QString TestAudio::write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir_.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

void TestAudio::initTestCase()
{
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", dir_.filePath("out.raw").toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", "0");  // render as fast as it can
}

void TestAudio::anOpenThatDoesNotAnswer()
{
    // A sound server that does not answer (PipeWire without its session
    // manager) holds the open until it does. The game goes on meanwhile: the
    // player opens and plays at once, silently; the missed deadline is told
    // once; the late answer gives the sound; and closing while an open hangs
    // does not wait for it.
    auto& engine = audio::AudioEngine::instance();
    QStringList told;
    engine.onDeviceFailure = [&](const QString& reason) { told << reason; };
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    std::atomic<int> held{0};
    audio::Seams seams;
    seams.deviceOpening = [&held, &answered] {
        ++held;
        answered.wait_for(std::chrono::seconds(60));
    };
    std::optional<audio::ScopedSeams> scope(std::in_place, seams);

    audio::MediaPlayer line(QStringLiteral("mpLine"));
    line.FileName = write("Line0.wav", generator::lineSound());
    line.open();  // returns with the open held
    QTRY_COMPARE(held.load(), 1);
    QVERIFY(engine.deviceOpening());
    QTRY_VERIFY_WITH_TIMEOUT(line.isReady(), 20000);
    line.play();
    QCOMPARE(line.position(), 0);
    QCOMPARE(audio::AudioEngine::openDeviceCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(told, QStringList{"the sound server did not answer in 4 seconds"},
                              audio::AudioEngine::OpenDeadlineMs + 5000);
    QVERIFY(engine.deviceOpening());  // still waiting: no second open beside it
    answer.set_value();
    QTRY_VERIFY_WITH_TIMEOUT(engine.deviceOpen(), 10000);
    QCOMPARE(audio::AudioEngine::openDeviceCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(line.position() > 0, 10000);  // the sound came with the answer
    QCOMPARE(told.size(), 1);

    // Closed while an open hangs: closing returns, and the device that comes
    // later is closed as soon as it does, away from the UI thread.
    engine.closeDevice();
    std::promise<void> late;
    answered = late.get_future().share();
    engine.openEarly();
    QTRY_COMPARE(held.load(), 2);
    engine.closeDevice();
    QVERIFY(!engine.deviceOpen());
    late.set_value();
    QTRY_VERIFY_WITH_TIMEOUT(!engine.deviceOpening(), 10000);
    QVERIFY(!engine.deviceOpen());
    QTRY_COMPARE(audio::AudioEngine::openDeviceCount(), 0);  // closed on the device thread
    scope.reset();
    line.close();
    engine.onDeviceFailure = nullptr;
}

void TestAudio::effectThenMusic()
{
    audio::MediaPlayer boom(QStringLiteral("mpBoom"));
    boom.FileName = write("Boom.wav", generator::boomSound());
    audio::MediaPlayer music(QStringLiteral("mpMidi"));
    music.FileName = write("Morvel.mid", generator::backgroundMusic());
    boom.open();
    music.open();
    music.prepare();
    QTRY_VERIFY_WITH_TIMEOUT(boom.isReady(), 20000);
    QCOMPARE(boom.length(), 320);  // 0.32 s, nothing of the resampled tail lost
    QVERIFY(music.length() >= 60000);

    boom.play();
    QTRY_COMPARE_WITH_TIMEOUT(boom.position(), boom.length(), 20000);
    music.play();
    QTRY_VERIFY_WITH_TIMEOUT(music.position() > 2000, 20000);
    music.stop();
    boom.close();
    music.close();
    audio::AudioEngine::instance().closeDevice();

    QFile out(dir_.filePath("out.raw"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray raw = out.readAll();
    const auto* samples = reinterpret_cast<const float*>(raw.constData());
    const qsizetype frames = raw.size() / qsizetype(2 * sizeof(float));
    // Loudness of every 10 ms, then the loud and quiet stretches in order.
    const int window = audio::OutputRate / 100;
    QString shape;
    for (qsizetype w = 0; (w + 1) * window <= frames; ++w) {
        double sum = 0;
        for (int i = 0; i < window * 2; ++i)
            sum += double(samples[w * window * 2 + i]) * samples[w * window * 2 + i];
        const bool loud = std::sqrt(sum / (window * 2)) > 0.01;
        if (shape.isEmpty() || shape.back() != (loud ? 'L' : 's'))
            shape += loud ? 'L' : 's';
    }
    QVERIFY2(shape.startsWith("Ls") || shape.startsWith("sLs"), qPrintable(shape));
    QVERIFY2(shape.count('L') >= 2, qPrintable(shape));  // the effect, then the music
    QVERIFY(frames > 2 * audio::OutputRate);
}

void TestAudio::playSemantics()
{
    // The device is paused and the mixer rendered by hand: exact positions.
    auto& engine = audio::AudioEngine::instance();
    constexpr int tenth = audio::OutputRate / 10;
    std::vector<float> buffer(2 * tenth);
    auto render = [&](int tenths) {
        for (int i = 0; i < tenths; ++i)
            engine.render(buffer.data(), tenth);
    };
    audio::MediaPlayer line(QStringLiteral("mpLine"));
    QVERIFY_THROWS_EXCEPTION(std::exception, line.length());  // closed
    QVERIFY_THROWS_EXCEPTION(std::exception, line.play());
    line.FileName = write("Line.wav", generator::lineSound());
    // The conversion waits behind a job that holds the background thread, so
    // the effect is asked to play before it is ready: it starts when it is.
    std::promise<void> release;
    engine.inBackground([held = release.get_future().share()] { held.wait(); });
    line.open();
    engine.setDevicePaused(true);
    QVERIFY(!line.isReady());
    QCOMPARE(line.length(), 900);  // from the file, until converted
    line.play();
    render(1);
    QCOMPARE(line.position(), 0);
    release.set_value();
    QTRY_VERIFY_WITH_TIMEOUT(line.isReady(), 20000);
    QCOMPARE(line.length(), 900);
    render(2);
    QCOMPARE(line.position(), 200);
    line.stop();
    render(2);
    QCOMPARE(line.position(), 200);  // stop keeps the position
    line.play();
    line.play();  // playing already: goes on
    render(1);
    QCOMPARE(line.position(), 300);
    render(10);
    QCOMPARE(line.position(), line.length());
    line.play();  // at the end: starts again from the beginning
    render(1);
    QCOMPARE(line.position(), 100);
    line.rewind();
    render(1);
    QCOMPARE(line.position(), 0);  // rewind stops and goes to the start
    line.close();
    engine.setDevicePaused(false);
    audio::MediaPlayer notSound(QStringLiteral("mpDown"));
    notSound.FileName = write("text.wav", "not a sound");
    QVERIFY_THROWS_EXCEPTION(std::exception, notSound.open());
}

void TestAudio::musicReachesItsEndAndPlaysAgain()
{
    // Half a second of music: one quarter note at 120 beats a minute. The end
    // comes when the synthesizer's tick reaches the last event, not two seconds
    // later; play at the end starts it again from the beginning.
    const QByteArray file = fixtures::midiFile(0, 96, {QByteArray("\x00\xC0\x00\x00\x90\x3C\x64\x60\x80\x3C\x00", 11)});
    auto& engine = audio::AudioEngine::instance();
    constexpr int hundredth = audio::OutputRate / 100;
    std::vector<float> buffer(2 * hundredth);
    auto renderMs = [&](int ms) {
        for (int i = 0; i < ms / 10; ++i)
            engine.render(buffer.data(), hundredth);
    };
    audio::MediaPlayer music(QStringLiteral("mpMidi"));
    music.FileName = write("short.mid", file);
    music.open();
    music.prepare();
    QTRY_VERIFY_WITH_TIMEOUT(music.isReady(), 20000);  // the synthesizer loads in the background
    engine.setDevicePaused(true);
    QCOMPARE(music.length(), 500);
    QCOMPARE(music.position(), 0);
    music.play();
    renderMs(250);
    QVERIFY2(music.position() >= 200 && music.position() < 500, qPrintable(QString::number(music.position())));
    renderMs(400);
    QCOMPARE(music.position(), music.length());  // at its end, and it stays there
    renderMs(500);
    QCOMPARE(music.position(), music.length());
    music.play();  // at the end: rewinds first
    renderMs(100);
    QVERIFY2(music.position() < 250, qPrintable(QString::number(music.position())));
    music.stop();
    const qint64 stopped = music.position();
    renderMs(200);
    QCOMPARE(music.position(), stopped);
    music.rewind();
    renderMs(50);
    QCOMPARE(music.position(), 0);
    music.close();
    engine.setDevicePaused(false);
}

void TestAudio::silenceClosesTheDevice()
{
    // Nothing sounding for a while closes the device (the sound server stops
    // serving it); the next play opens it again before it starts, and music
    // that plays, or notes still fading, keep it open.
    auto& engine = audio::AudioEngine::instance();
    // In real time from now on (the device reads it when it opens again), so
    // that the music does not reach its end while it is waited for.
    qputenv("SDL_DISKAUDIODELAY", "46");
    audio::MediaPlayer line(QStringLiteral("mpLine"));
    line.FileName = write("Line2.wav", generator::lineSound());
    audio::MediaPlayer music(QStringLiteral("mpMidi"));
    music.FileName = write("Morvel2.mid", generator::backgroundMusic());
    line.open();
    music.open();
    music.prepare();
    QTRY_VERIFY_WITH_TIMEOUT(line.isReady() && music.isReady(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!engine.deviceOpen(), 10000);

    line.play();  // opens the device; the effect starts once it is open
    QTRY_VERIFY_WITH_TIMEOUT(engine.deviceOpen(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(line.position(), line.length(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!engine.deviceOpen(), 10000);

    music.play();
    QTRY_VERIFY_WITH_TIMEOUT(engine.deviceOpen(), 10000);
    QTest::qWait(audio::AudioEngine::IdleCloseMs + 1000);
    QVERIFY(engine.deviceOpen());  // playing all the while
    QVERIFY(music.position() > 0);
    music.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!engine.deviceOpen(), 10000);

    // Another piece chosen while the device is closed by silence (F7 after
    // the tune ended): the open and the play that follows use one device,
    // where a second beside it would play the voices twice on two threads.
    QTRY_COMPARE(audio::AudioEngine::openDeviceCount(), 0);  // closed on the opening thread
    music.close();
    music.open();
    music.prepare();
    QTRY_VERIFY_WITH_TIMEOUT(music.isReady(), 20000);
    music.play();
    QTRY_VERIFY_WITH_TIMEOUT(engine.deviceOpen(), 10000);
    QCOMPARE(audio::AudioEngine::openDeviceCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(music.position() > 0, 10000);
    music.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!engine.deviceOpen(), 10000);
    line.close();
    music.close();
}

void TestAudio::backendChoice_data()
{
    QTest::addColumn<QString>("sdlDriver");  // "<unset>" or the player's value
    QTest::addColumn<QString>("socket");  // the PipeWire socket made in the runtime folder, or none
    QTest::addColumn<QString>("remote");  // PIPEWIRE_REMOTE, or "<unset>"
    QTest::addColumn<QByteArray>("backends");
    QTest::newRow("PipeWire runs: its own backend first") << "<unset>"
                                                          << "pipewire-0"
                                                          << "<unset>" << QByteArray("pipewire,pulseaudio,alsa");
    QTest::newRow("no PipeWire: SDL's own order") << "<unset>"
                                                  << ""
                                                  << "<unset>" << QByteArray();
    QTest::newRow("PipeWire under another name") << "<unset>"
                                                 << "pw-other"
                                                 << "pw-other" << QByteArray("pipewire,pulseaudio,alsa");
    QTest::newRow("the player's SDL_AUDIODRIVER is kept") << "pulseaudio"
                                                          << "pipewire-0"
                                                          << "<unset>" << QByteArray();
}

void TestAudio::backendChoice()
{
    QFETCH(QString, sdlDriver);
    QFETCH(QString, socket);
    QFETCH(QString, remote);
    QFETCH(QByteArray, backends);
    QTemporaryDir runtime;
    if (!socket.isEmpty())
        QVERIFY(QFile(runtime.filePath(socket)).open(QIODevice::WriteOnly));
    auto saved = [](const char* name) {
        return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QStringLiteral("<unset>");
    };
    const QString oldDriver = saved("SDL_AUDIODRIVER"), oldRuntime = saved("XDG_RUNTIME_DIR");
    auto set = [](const char* name, const QString& value) {
        if (value == "<unset>")
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    };
    set("SDL_AUDIODRIVER", sdlDriver);
    set("PIPEWIRE_REMOTE", remote);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QByteArray chosen = audio::AudioEngine::preferredBackends();
    set("SDL_AUDIODRIVER", oldDriver);
    set("XDG_RUNTIME_DIR", oldRuntime);
    qunsetenv("PIPEWIRE_REMOTE");
    QCOMPARE(chosen, backends);
}

// What a sound file must be to be played, and each refusal with its reason:
// the file is read no further than a sound can be long, and the synthesizer
// plays 127 tracks at the most (more would be silence).
void TestAudio::whatMakesAVoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");  // "<fifo>": a named pipe with no writer
    QTest::addColumn<QString>("refusal");  // empty: a voice is made
    const QByteArray note("\x00\x90\x3c\x40\x60\x80\x3c\x00", 8);
    QTest::newRow("a WAVE file") << "line.wav" << generator::lineSound() << QString();
    QTest::newRow("a MIDI file") << "tune.mid" << fixtures::midiFile(0, 96, {note}) << QString();
    QTest::newRow("127 tracks") << "many.mid" << fixtures::midiFile(1, 96, QList<QByteArray>(127, note)) << QString();
    QTest::newRow("128 tracks") << "more.mid" << fixtures::midiFile(1, 96, QList<QByteArray>(128, note))
                                << "The MIDI file has more than 127 tracks";
    QTest::newRow("a damaged MIDI header") << "cut.mid" << QByteArray("MThd\x00\x00", 6) << "The MIDI file is damaged";
    QTest::newRow("text") << "notes.txt" << QByteArray("just text") << "The file is neither WAVE audio nor MIDI";
    QTest::newRow("a RIFF file that is not WAVE")
        << "movie.avi" << QByteArray("RIFF\x04\x00\x00\x00AVI ", 12) << "The file is neither WAVE audio nor MIDI";
    QTest::newRow("a MIDI file over 4 MB") << "huge.mid" << fixtures::midiFile(1, 96, {note.repeated(600000)})
                                           << "The file is too large to play (over 4 MB)";
    QTest::newRow("exactly 4 MB of text")
        << "four.txt" << QByteArray(4 * 1024 * 1024, 'x') << "The file is neither WAVE audio nor MIDI";
    QTest::newRow("a file over 4 MB that is no MIDI")
        << "huge.txt" << QByteArray(4 * 1024 * 1024 + 1, 'x') << "The file is too large to play (over 4 MB)";
    // Opened as it comes, a FIFO without a writer would hang the game for good.
    QTest::newRow("a FIFO") << "pipe.mid" << QByteArray("<fifo>") << "Not a regular file";
    QTest::newRow("a missing file") << "missing.mid" << QByteArray() << "No such file or directory";
    QTest::newRow("no name") << "" << QByteArray() << "No file name given";
}

void TestAudio::whatMakesAVoice()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, refusal);
    QString path = name.isEmpty() ? QString() : dir_.filePath(name);
    if (contents == "<fifo>")
        fixtures::putInTheWay("fifo", path);
    else if (!contents.isEmpty())
        path = write(name, contents);
    try {
        const std::shared_ptr<audio::Voice> voice = audio::makeVoice(path);
        QVERIFY2(refusal.isEmpty(), qPrintable("made a voice, expected: " + refusal));
        QVERIFY(voice);
    } catch (const sys::IoError& e) {
        QCOMPARE(e.text(), refusal);
        QCOMPARE(e.fileName(), path);
    }
}

QTEST_GUILESS_MAIN(TestAudio)
#include "tst_audio.moc"
