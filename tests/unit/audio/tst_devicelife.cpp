// The sound device's life as a table of event sequences, against a sound
// system made here that counts devices and SDL's audio references: what the
// player is told, where the life ends up, and that there is never more than
// one device or one open, and nothing left held at the end.

#include "audio/DeviceLife.h"

#include <QTest>
#include <set>

using audio::DeviceLife;

namespace {

const char* name(DeviceLife::State state)
{
    switch (state) {
    case DeviceLife::State::Closed:
        return "Closed";
    case DeviceLife::State::Opening:
        return "Opening";
    case DeviceLife::State::Open:
        return "Open";
    case DeviceLife::State::IdleClosed:
        return "IdleClosed";
    case DeviceLife::State::Lost:
        return "Lost";
    }
    return "?";
}

// The sound system as the life sees it: opens answered when the row says,
// devices and references counted, and what is told written down.
struct Sound {
    int inFlight = 0;  // the open being answered, by its number
    int opens = 0;
    std::set<audio::DeviceId> devices;
    audio::DeviceId lastDevice = 0;
    int references = 0;  // on SDL's audio
    bool watching = false;
    bool sounding = false;
    bool paused = false;  // as the device was taken
    std::int64_t callbackMs = 0;
    QStringList told;
    QString fault;  // the first broken rule

    void check(bool ok, const char* what)
    {
        if (!ok && fault.isEmpty())
            fault = QString::fromLatin1(what);
    }
    void close(audio::DeviceId device, int refs)
    {
        if (device)
            check(devices.erase(device) == 1, "a device closed that was not open");
        references -= refs;
        check(references >= 0, "more references dropped than taken");
    }
    DeviceLife::Actions actions()
    {
        return {
            .beginOpen =
                [this](int open) {
                    check(inFlight == 0, "a second open beside the one in flight");
                    check(devices.empty(), "an open while a device is open");
                    inFlight = open;
                    ++opens;
                },
            .take =
                [this](audio::DeviceId, bool pausedNow) {
                    paused = pausedNow;
                    callbackMs += 1000;  // the engine resets its clock at the take
                },
            .closeAway = [this](audio::DeviceId device, int refs) { close(device, refs); },
            .closeNow = [this](audio::DeviceId device, int refs) { close(device, refs); },
            .watch = [this](bool on) { watching = on; },
            .sounding = [this] { return sounding; },
            .report = [this](const QString& text) { told << "report: " + text; },
        };
    }
};

}  // namespace

class TestDeviceLife : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
};

void TestDeviceLife::sequences_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<int>("opens");

    const QString lost = "report: the sound device was lost; it is opened again when the sound server is back";
    const QString again = "report: the sound device cannot be opened again: ";
    // early, ensure, wake: the program starts, a player opens, a sound plays;
    // ok, fail: the open in flight is answered; late: its deadline passes;
    // silent: nothing sounded for a while; close; pause, resume;
    // music, quiet: whether something should sound;
    // tick: a watch tick that saw the callback run; hush: one that did not;
    // busy: one that found the callback still running; file: one that saw no
    // callback of a device that plays to a file; gone: SDL says the device
    // stopped.
    QTest::newRow("first open") << "early ok"
                                << "Open" << QStringList{} << 1;
    QTest::newRow("first open fails") << "ensure fail"
                                      << "Closed" << QStringList{"player: no server"} << 1;
    QTest::newRow("tried again after a first failure") << "ensure fail ensure ok"
                                                       << "Open" << QStringList{"player: no server"} << 2;
    QTest::newRow("wants while opening start no second open") << "early ensure wake ensure ok"
                                                              << "Open" << QStringList{} << 1;
    QTest::newRow("an answer after the deadline gives the sound") << "early late ok"
                                                                  << "Open" << QStringList{"player: no answer"} << 1;
    QTest::newRow("a failure after the deadline is not told again")
        << "early late fail"
        << "Closed" << QStringList{"player: no answer"} << 1;
    QTest::newRow("a deadline after the answer is nothing") << "early ok late"
                                                            << "Open" << QStringList{} << 1;
    QTest::newRow("close while opening: the device is closed when it comes") << "early close ok"
                                                                             << "Closed" << QStringList{} << 1;
    QTest::newRow("close while opening, then wanted again") << "early close ensure ok"
                                                            << "Open" << QStringList{} << 1;
    QTest::newRow("close while opening from silence drops the hold") << "ensure ok silent wake close ok"
                                                                     << "Closed" << QStringList{} << 2;
    QTest::newRow("silence closes, a sound opens again") << "ensure ok silent wake ok"
                                                         << "Open" << QStringList{} << 2;
    QTest::newRow("F7 while closed for silence: one open, one device") << "ensure ok silent ensure wake ok"
                                                                       << "Open" << QStringList{} << 2;
    QTest::newRow("the watch stops with silence") << "ensure ok silent tick hush hush hush hush"
                                                  << "IdleClosed" << QStringList{} << 1;
    QTest::newRow("a later failure is reported once, not told the player")
        << "ensure ok silent wake fail wake fail wake late fail"
        << "IdleClosed" << QStringList{again + "no server"} << 4;
    QTest::newRow("a later failure is reported again after a device opened")
        << "ensure ok silent wake fail wake ok silent wake fail"
        << "IdleClosed" << QStringList{again + "no server", again + "no server"} << 4;
    QTest::newRow("lost, then a play") << "ensure ok gone wake ok"
                                       << "Open" << QStringList{lost} << 2;
    QTest::newRow("lost with music: back at the next tick") << "ensure ok music gone ok"
                                                            << "Open" << QStringList{lost} << 2;
    QTest::newRow("lost without music: nothing until a play") << "ensure ok gone tick"
                                                              << "Lost" << QStringList{lost} << 1;
    QTest::newRow("server restarted: tried at each tick while music should sound")
        << "ensure ok music gone fail tick fail tick ok"
        << "Open" << QStringList{lost, again + "no server"} << 4;
    QTest::newRow("lost twice is reported once") << "ensure ok gone wake ok gone wake ok"
                                                 << "Open" << QStringList{lost} << 3;
    QTest::newRow("four quiet ticks are a lost device") << "ensure ok tick hush hush hush hush"
                                                        << "Lost" << QStringList{lost} << 1;
    QTest::newRow("three are not") << "ensure ok tick hush hush hush"
                                   << "Open" << QStringList{} << 1;
    QTest::newRow("a callback still running is no lost device")
        << "ensure ok tick hush hush hush busy hush hush hush busy busy busy busy"
        << "Open" << QStringList{} << 1;
    QTest::newRow("a file written slowly is no lost device") << "ensure ok file tick file file file file file file"
                                                             << "Open" << QStringList{} << 1;
    QTest::newRow("a paused device is no lost device") << "ensure ok pause tick hush hush hush hush hush"
                                                       << "Open" << QStringList{} << 1;
    QTest::newRow("paused before the answer: taken paused") << "pause ensure ok tick hush hush hush hush"
                                                            << "Open" << QStringList{} << 1;
    QTest::newRow("close while lost") << "ensure ok gone close"
                                      << "Closed" << QStringList{lost} << 1;
    QTest::newRow("close while closed for silence") << "ensure ok silent close"
                                                    << "Closed" << QStringList{} << 1;
}

void TestDeviceLife::sequences()
{
    QFETCH(QString, events);
    QFETCH(QString, state);
    QFETCH(QStringList, told);
    QFETCH(int, opens);

    Sound sound;
    DeviceLife life(sound.actions());
    bool pausedNow = false;
    auto answer = [&](audio::DeviceId device, const QString& error) {
        const int open = std::exchange(sound.inFlight, 0);
        if (device) {
            sound.devices.insert(device);  // with its reference on SDL's audio
            ++sound.references;
        }
        sound.paused = !pausedNow;
        if (const auto failure = life.answered(open, device, error))
            sound.told << "player: " + *failure;
        if (life.state() == DeviceLife::State::Open)
            sound.check(sound.paused == pausedNow, "a device taken running while paused, or paused while not");
    };
    const QStringList steps = events.split(' ');
    for (const QString& event : steps) {
        if (event == "early")
            life.openEarly();
        else if (event == "ensure")
            life.ensureOpen();
        else if (event == "wake")
            life.wake();
        else if (event == "close")
            life.close();
        else if (event == "silent")
            life.silent();
        else if (event == "pause" || event == "resume")
            life.setPaused(pausedNow = event == "pause");
        else if (event == "music" || event == "quiet")
            sound.sounding = event == "music";
        else if (event == "ok")
            answer(++sound.lastDevice, QString());
        else if (event == "fail")
            answer(0, "no server");
        else if (event == "late") {
            if (const auto failure = life.deadlinePassed(sound.inFlight, "no answer"))
                sound.told << "player: " + *failure;
        } else if (sound.watching) {  // a stopped watch does not tick
            if (event == "tick")
                sound.callbackMs += 43;
            life.watched({.stopped = event == "gone",
                          .callbackMs = sound.callbackMs,
                          .inCallback = event == "busy",
                          .toServer = event != "file"});
        } else {
            QVERIFY2(QStringList({"tick", "hush", "busy", "file", "gone"}).contains(event), qPrintable(event));
        }
        QVERIFY2(sound.fault.isEmpty(), qPrintable(sound.fault + " at " + event));
        QVERIFY2(sound.devices.size() <= 1, qPrintable("two devices at " + event));
        QCOMPARE(life.device() != 0, life.state() == DeviceLife::State::Open);
        QCOMPARE(life.openInFlight(), sound.inFlight);
    }
    QCOMPARE(QString::fromLatin1(name(life.state())), state);
    QCOMPARE(sound.told, told);
    QCOMPARE(sound.opens, opens);

    // At the end nothing is left: the device closed, an open in flight closed
    // when it comes, SDL's audio let go.
    life.close();
    if (sound.inFlight)
        answer(++sound.lastDevice, QString());
    QVERIFY2(sound.fault.isEmpty(), qPrintable(sound.fault));
    QVERIFY(sound.devices.empty());
    QCOMPARE(sound.references, 0);
    QVERIFY(!sound.watching);
    QCOMPARE(life.state(), DeviceLife::State::Closed);
}

QTEST_GUILESS_MAIN(TestDeviceLife)
#include "tst_devicelife.moc"
