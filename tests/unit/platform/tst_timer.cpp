#include "platform/Timer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// The timer's interval rules, observed through the order of ticks of two timers
// on one event loop rather than through wall-clock figures.
class TestTimer : public QObject {
    Q_OBJECT
private slots:
    void disabledTimerNeverTicks();
    void differentIntervalRestartsPeriod();
    void sameIntervalKeepsPeriod();
    void reEnableStartsFullPeriod();
};

// Runs the event loop until `done` or a generous limit, recording which timer
// ticked in which order.
static void runUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void TestTimer::disabledTimerNeverTicks()
{
    platform::Timer t(10);
    int ticks = 0;
    t.onTimer = [&] { ++ticks; };
    platform::Timer reference(100);
    bool referenceTicked = false;
    reference.onTimer = [&] { referenceTicked = true; };
    reference.setEnabled(true);
    runUntil([&] { return referenceTicked; });
    QCOMPARE(ticks, 0);
    QVERIFY(!t.enabled());
}

// A timer of 400 ms is given a new interval of 500 ms at 350 ms, so its
// next tick must come after a reference timer of 600 ms.
void TestTimer::differentIntervalRestartsPeriod()
{
    QStringList order;
    platform::Timer subject(400), poke(350), reference(600);
    subject.onTimer = [&] { order << "subject"; subject.setEnabled(false); };
    poke.onTimer = [&] {
        poke.setEnabled(false);
        subject.setInterval(500);  // a different interval: a new full period from now
    };
    reference.onTimer = [&] { order << "reference"; reference.setEnabled(false); };
    subject.setEnabled(true);
    poke.setEnabled(true);
    reference.setEnabled(true);
    runUntil([&] { return order.size() == 2; });
    QCOMPARE(order, (QStringList{"reference", "subject"}));
    QCOMPARE(subject.interval(), 500);
}

void TestTimer::sameIntervalKeepsPeriod()
{
    QStringList order;
    platform::Timer subject(400), poke(350), reference(600);
    subject.onTimer = [&] { order << "subject"; subject.setEnabled(false); };
    poke.onTimer = [&] {
        poke.setEnabled(false);
        subject.setInterval(400);  // unchanged: the tick still comes at 400 ms
    };
    reference.onTimer = [&] { order << "reference"; reference.setEnabled(false); };
    subject.setEnabled(true);
    poke.setEnabled(true);
    reference.setEnabled(true);
    runUntil([&] { return order.size() == 2; });
    QCOMPARE(order, (QStringList{"subject", "reference"}));
}

void TestTimer::reEnableStartsFullPeriod()
{
    QStringList order;
    platform::Timer subject(400), poke(350), reference(600);
    subject.onTimer = [&] { order << "subject"; subject.setEnabled(false); };
    poke.onTimer = [&] {
        poke.setEnabled(false);
        subject.setEnabled(false);
        subject.setEnabled(true);  // a full 400 ms from here: after the reference
    };
    reference.onTimer = [&] { order << "reference"; reference.setEnabled(false); };
    subject.setEnabled(true);
    poke.setEnabled(true);
    reference.setEnabled(true);
    runUntil([&] { return order.size() == 2; });
    QCOMPARE(order, (QStringList{"reference", "subject"}));
}

QTEST_GUILESS_MAIN(TestTimer)
#include "tst_timer.moc"
