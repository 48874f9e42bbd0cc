// Without a sound device: the warning at start-up, and effects, music and the
// music choice disabled for the run; a warning that comes late pauses the
// game under it.

#include "GuiTest.h"

#include "Driver.h"
#include "desktop/MessageBox.h"
#include "desktop/Seams.h"
#include "windows/Game_fm.h"

class TestNoSound : public QObject {
    Q_OBJECT
private slots:
    void noDevice();
};

void TestNoSound::noDevice()
{
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    QTemporaryDir dir;
    guitest::enterWorkDir(dir);
    QStringList shown;
    QList<bool> beeps;
    sim::Driver driver(*desktop::Application::instance(), [&](const QString& line) { shown << line; });
    // The driver prints every box; the beep is seen through our own seam on
    // top. The device is opened off the UI thread: its failure comes a moment
    // after the window.
    QTRY_COMPARE(shown, QStringList{"window ZINTRA: Sound driver not found. Sound effects and music disabled."});
    QCOMPARE(fmGame->sound.SoundReady, 0);
    QVERIFY2(!fmGame->pbMidi->isVisible(),
             qPrintable(QStringLiteral("progress shown %1, music open %2")
                            .arg(fmGame->sound.progressShown())
                            .arg(fmGame->sound.mpMidi.isOpen())));

    desktop::Seams seams = desktop::seams();
    seams.messageBox = [&](const desktop::MessageBoxInfo& box) -> std::optional<desktop::MsgResult> {
        shown << box.caption + ": " + box.text;
        beeps << box.beep;
        return desktop::MsgResult::Ok;
    };
    desktop::ScopedSeams scope(std::move(seams));
    shown.clear();
    QVERIFY(!driver.run("key F8"));
    QVERIFY(!driver.run("key F9"));
    QCOMPARE(fmGame->sound.EffectsOn, -1);
    QCOMPARE(fmGame->sound.MusicOn, -1);
    QVERIFY(fmGame->sbSound->isHidden());
    QVERIFY(!driver.run("key F7"));
    QCOMPARE(shown, QStringList{"ZINTRA: Sound driver not found. Sound effects and music disabled."});
    QCOMPARE(beeps, QList<bool>{false});  // only the start-up message beeps
    // a game runs silently
    QVERIFY(!driver.run("new 0 0"));
    QVERIFY(!driver.run("tick 20"));
    QVERIFY(fmGame->GameState.GameOn);

    // The box of a device that answers late (a sound server without its
    // session manager, 4 s after the open) may come into a running game: it
    // is paused while the box is up, as under every dialog, and runs on after.
    QList<bool> pausedUnderTheBox;
    desktop::Seams late = desktop::seams();
    late.messageBox = [&](const desktop::MessageBoxInfo&) -> std::optional<desktop::MsgResult> {
        pausedUnderTheBox << (fmGame->GameState.Paused && !fmGame->tZintra.enabled());
        return desktop::MsgResult::Ok;
    };
    desktop::ScopedSeams lateScope(std::move(late));
    fmGame->sound.noDevice(QStringLiteral("the sound server did not answer in 4 seconds"));
    QCOMPARE(pausedUnderTheBox, QList<bool>{true});
    QVERIFY(fmGame->GameState.GameOn && !fmGame->GameState.Paused);
}

ZINTRA_GUI_TEST_MAIN(TestNoSound)
#include "tst_nosound.moc"
