#include "desktop/Timer.h"

#include <QSignalSpy>
#include <QTest>

// The timer's interval rules, observed through the order of ticks of two timers
// on one event loop rather than through wall-clock figures.
class TestTimer : public QObject {
    Q_OBJECT
private slots:
    void disabledTimerNeverTicks();
    void intervalRules_data();
    void intervalRules();
};

void TestTimer::disabledTimerNeverTicks()
{
    desktop::Timer t(10);
    int ticks = 0;
    t.onTimer = [&] { ++ticks; };
    desktop::Timer reference(100);
    bool referenceTicked = false;
    reference.onTimer = [&] { referenceTicked = true; };
    reference.setEnabled(true);
    QVERIFY(QTest::qWaitFor([&] { return referenceTicked; }, 10000));
    QCOMPARE(ticks, 0);
    QVERIFY(!t.enabled());
}

// A subject timer of 400 ms is poked at 350 ms; a reference timer of 600 ms
// tells whether the subject's next tick kept its period (before the reference)
// or started a new one (after it).
void TestTimer::intervalRules_data()
{
    QTest::addColumn<QString>("poke");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("a different interval starts the period anew")
        << "interval 500" << QStringList{"reference", "subject"};
    QTest::newRow("the same interval changes nothing") << "interval 400" << QStringList{"subject", "reference"};
    QTest::newRow("disable and enable start a full period") << "re-enable" << QStringList{"reference", "subject"};
}

void TestTimer::intervalRules()
{
    QFETCH(QString, poke);
    QFETCH(QStringList, order);
    QStringList seen;
    desktop::Timer subject(400), poker(350), reference(600);
    subject.onTimer = [&] {
        seen << "subject";
        subject.setEnabled(false);
    };
    poker.onTimer = [&] {
        poker.setEnabled(false);
        if (poke == "re-enable") {
            subject.setEnabled(false);
            subject.setEnabled(true);
        } else {
            subject.setInterval(poke.section(' ', 1).toInt());
        }
    };
    reference.onTimer = [&] {
        seen << "reference";
        reference.setEnabled(false);
    };
    subject.setEnabled(true);
    poker.setEnabled(true);
    reference.setEnabled(true);
    QVERIFY(QTest::qWaitFor([&] { return seen.size() == 2; }, 10000));
    QCOMPARE(seen, order);
}

QTEST_GUILESS_MAIN(TestTimer)
#include "tst_timer.moc"
