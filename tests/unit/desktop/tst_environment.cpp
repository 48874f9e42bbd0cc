// What the program settles in its environment before its application object
// is made: the window system under Wayland and a whole scale factor.

#include "desktop/Application.h"

#include <QTest>

// Checks two steps that come before the application object: prepareDesktopEnvironment, which may
// change the platform and scale variables of this process, and wholeScaleFactor, which turns a
// requested factor into a whole one that fits the screen. The first is tested by setting four
// variables, calling it and reading two of them back; the second is a plain calculation. A dash
// stands for an unset variable both going in and coming out.
class TestEnvironment : public QObject {
    Q_OBJECT
private slots:
    void prepared_data();
    void prepared();
    void wholeFactors_data();
    void wholeFactors();
};

void TestEnvironment::prepared_data()
{
    // Each variable: its value, or "-" for unset.
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("platformAfter");
    QTest::addColumn<QString>("scaleAfter");
    QTest::newRow("X11 session") << "-"
                                 << ":0"
                                 << "-"
                                 << "-"
                                 << "-"
                                 << "-";
    // Both displays are there and no platform is chosen, the one combination in this table that
    // sets xcb. The next two rows each take away one condition and expect the platform to stay as
    // it was.
    QTest::newRow("Wayland with XWayland") << "wayland-0"
                                           << ":0"
                                           << "-"
                                           << "-"
                                           << "xcb"
                                           << "-";
    QTest::newRow("Wayland with XWayland, platform chosen") << "wayland-0"
                                                            << ":0"
                                                            << "wayland"
                                                            << "-"
                                                            << "wayland"
                                                            << "-";
    QTest::newRow("Wayland without X") << "wayland-0"
                                       << "-"
                                       << "-"
                                       << "-"
                                       << "-"
                                       << "-";
    QTest::newRow("scale 2 stays") << "-"
                                   << ":0"
                                   << "-"
                                   << "2"
                                   << "-"
                                   << "2";
    QTest::newRow("scale 1.5 rounds up") << "-"
                                         << ":0"
                                         << "-"
                                         << "1.5"
                                         << "-"
                                         << "2";
    QTest::newRow("scale 1.25 rounds down") << "-"
                                            << ":0"
                                            << "-"
                                            << "1.25"
                                            << "-"
                                            << "1";
    // 0.4 rounds to 0, which would leave nothing to see, so the result is raised to 1.
    QTest::newRow("scale 0.4 stays at 1") << "-"
                                          << ":0"
                                          << "-"
                                          << "0.4"
                                          << "-"
                                          << "1";
    QTest::newRow("scale not a number is left") << "-"
                                                << ":0"
                                                << "-"
                                                << "big"
                                                << "-"
                                                << "big";
}

// Unset and empty are different states: an empty text would leave the variable set, and variable()
// would then report it as empty and not as a dash.
static void setVariable(const char* name, const QString& value)
{
    if (value == "-")
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

static QString variable(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QStringLiteral("-");
}

void TestEnvironment::prepared()
{
    QFETCH(QString, wayland);
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(QString, scale);
    QFETCH(QString, platformAfter);
    QFETCH(QString, scaleAfter);
    // All four are set or removed for each row, because the call below changes this process's own
    // environment. Otherwise a scale left by the row before, or a platform from the session
    // running the tests, would decide the result.
    setVariable("WAYLAND_DISPLAY", wayland);
    setVariable("DISPLAY", display);
    setVariable("QT_QPA_PLATFORM", platform);
    setVariable("QT_SCALE_FACTOR", scale);
    desktop::prepareDesktopEnvironment();
    QCOMPARE(variable("QT_QPA_PLATFORM"), platformAfter);
    QCOMPARE(variable("QT_SCALE_FACTOR"), scaleAfter);
}

void TestEnvironment::wholeFactors_data()
{
    // The requested factor, the screen's height (0: not known) and the
    // tallest window's (the About window, 425 pixels), and the factor used.
    QTest::addColumn<double>("requested");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("factor");
    // The factor times 425 has to fit the height: 2 * 425 = 850 is within 1080 here, and within
    // 900 further down, but not within 768.
    QTest::newRow("2 on 1080 pixels fits") << 2.0 << 1080 << 2;
    QTest::newRow("2 on 768 pixels: 850 would not fit") << 2.0 << 768 << 1;
    QTest::newRow("1.5 rounds to 2, too tall on 768") << 1.5 << 768 << 1;
    QTest::newRow("1.5 rounds to 2 on 900") << 1.5 << 900 << 2;
    // 3 * 425 = 1275 is too tall, so the factor comes down to 2, the largest that fits, and not
    // straight to 1.
    QTest::newRow("3 on 1080 pixels: 2 fits") << 3.0 << 1080 << 2;
    QTest::newRow("3 on a screen not known") << 3.0 << 0 << 3;
    // Even 425 is more than 300, but 1 is the floor, so the window is then taller than the screen.
    // A height of 0, in the row above, skips the fitting.
    QTest::newRow("never below 1") << 2.0 << 300 << 1;
}

void TestEnvironment::wholeFactors()
{
    QFETCH(double, requested);
    QFETCH(int, screenHeight);
    QFETCH(int, factor);
    QCOMPARE(desktop::wholeScaleFactor(requested, screenHeight, 425), factor);
}

// No application object is made: Qt reads the platform variable when a GUI application is
// constructed, so the function has to work without one.
QTEST_APPLESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
