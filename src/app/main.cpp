// Zintra Classic: program entry. The program reads no command line; it expects
// its data archive "zintra.dat" in the current directory and keeps its settings,
// saved games and TOP10 table there. An installed copy's launcher names the
// player's folder instead (app/PlayerFolder).

#include "app/PlayerFolder.h"
#include "app/Session.h"
#include "app/WorkingFolder.h"
#include "audio/AudioEngine.h"
#include "core/Version.h"
#include "core/system/FirstFrameStamp.h"
#include "core/system/ProgramEnd.h"
#include "core/system/Report.h"
#include "desktop/MessageBox.h"
#include "desktop/Signals.h"
#include "windows/About_fm.h"
#include "windows/Game_fm.h"

#include <QFile>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// What waits for the game window's first frame starts by this time even when
// no frame comes (the window starts minimised, or hidden by the boss key).
constexpr int FirstFrameLatestMs = 1000;

// The windows, the sound and the display need a few dozen open files; with
// fewer the libraries below abort without a word. The soft limit is raised as
// far as allowed; what is still too low is said, and the program ends.
static bool enoughOpenFiles()
{
    constexpr rlim_t Needed = 64;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= Needed)
        return true;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1024);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= Needed)
        return true;
    sys::reportError(QStringLiteral("too few open files allowed (%1, at least %2 needed); raise the limit "
                                    "with ulimit -n")
                         .arg(qulonglong(limit.rlim_cur))
                         .arg(qulonglong(Needed)));
    return false;
}

// Below about 150 MB of address space the font and display libraries crash
// while the program starts; it says so instead.
static bool enoughAddressSpace()
{
    constexpr rlim_t Needed = rlim_t(160) << 20;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= Needed)
        return true;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_AS, &limit);
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= Needed))
        return true;
    sys::reportError(QStringLiteral("too little memory allowed (%1 MB of address space, at least %2 needed); "
                                    "raise the limit with ulimit -v")
                         .arg(qulonglong(limit.rlim_cur >> 20))
                         .arg(qulonglong(Needed >> 20)));
    return false;
}

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // The UI thread keeps the main heap, and the other threads (the sound's,
    // the background jobs, Qt's and SDL's) share one more instead of taking
    // one each: about 1.2 MiB less resident at start. Set before any thread.
    mallopt(M_ARENA_MAX, 2);
    // Blocks from 128 KiB up are mapped on their own and go back to the
    // system when freed. Left to itself, glibc raises that size to the largest
    // block freed so far (the soundfont's cut, a picture), and the blocks
    // freed below it afterwards stay resident: about 0.4 MiB at rest.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // A file size limit (ulimit -f) makes a write past it fail with "File too
    // large", which the game reports; the signal would kill it instead,
    // leaving a working file cut short.
    std::signal(SIGXFSZ, SIG_IGN);
    // A signal at any moment of start-up ends the game as a close at that
    // moment would.
    desktop::catchTerminationSignals();
    if (!enoughOpenFiles() || !enoughAddressSpace())
        return 1;
    std::optional<desktop::Application> application;
    desktop::prepareDesktopEnvironment(TallestWindowHeight);
    {
        desktop::DisplayGuard guard(argc, argv);
        application.emplace(argc, argv);
    }
    application->setQuitOnLastWindowClosed(true);
    // The window class (WM_CLASS) is the program's name, which window lists
    // show as it stands (xfwm4's Alt+Tab, Xfce's task buttons), and the desktop
    // entry claims it (StartupWMClass). The entry's own name goes with every
    // window too (_KDE_NET_WM_DESKTOP_FILE, the app id on Wayland). By them
    // shells tie the running game to its entry: its name, its icon, a pinned
    // favourite lit. Set before the first window is made.
    QCoreApplication::setApplicationName(version::Name);
    QGuiApplication::setDesktopFileName(version::AppId);
    desktop::onTerminationSignal(&*application, app::closeOnSignal);
    // Connecting to the sound server takes a few milliseconds; it runs while
    // the windows are made, and the game window takes the device (or its
    // absence) when it opens its sounds. It starts only now: the environment
    // and the locale are set (the application object sets the locale), and
    // setenv or setlocale beside a thread that reads them is not safe.
    // A script may play from virtual controllers through a named pipe (for
    // input tools, and the end-to-end tests where no controller exists).
    if (const QByteArray script = qgetenv("ZINTRA_PAD_FIFO"); !script.isEmpty())
        application->padScript().listen(QFile::decodeName(script));
    audio::AudioEngine::instance().openEarly();
    // The sounds' slow preparation (the synthesizer, the soundfont and the
    // piece; the effects' conversion) waits for the game window's first
    // frame, and so do the game controllers (SDL's start of them reads every
    // input device): on two cores they would compete with it.
    audio::AudioEngine::instance().holdBackground();
    // An installed copy plays in the player's own folder; one that cannot be
    // made or used is named in a box, for a player who started the game from
    // the desktop's menu, and on standard error.
    if (const std::optional<QString> failed = app::enterPlayerFolder()) {
        sys::reportError(*failed);
        desktop::messageBox(*failed, desktop::BoxCaption, desktop::MsgButtons::Ok, true);
        sys::exitNow(1);
    }
    int code = 0;
    {
        app::Session session(*application);
        fmGame->show();
        fmGame->activateWindow();
        application->afterFirstFrame(
            fmGame,
            [&application] {
                sys::stampFirstFrame("game");
                audio::AudioEngine::instance().releaseBackground();
                application->gamepad().startSoon();
            },
            FirstFrameLatestMs);
        code = application->exec();
    }
    app::releaseFolder();
    // Everything is written and closed. The program ends here without running
    // the destructors of the sound device and the application: closing the
    // device would wait for the sound server to play out what it holds, up to
    // a second and more, and nothing is left to save.
    sys::exitNow(code);
}
