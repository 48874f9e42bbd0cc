// Zintra Classic: program entry. The program reads no command line; it expects
// its data archive "zintra.dat" in the current directory and keeps its settings,
// saved games and TOP10 table there.

#include "app/Startup.h"
#include "app/WorkingFolder.h"
#include "game/Game_fm.h"
#include "platform/Signals.h"

#include <optional>

int main(int argc, char** argv)
{
    std::optional<platform::Application> application;
    platform::prepareDesktopEnvironment();
    {
        platform::DisplayGuard guard(argc, argv);
        application.emplace(argc, argv);
    }
    application->setQuitOnLastWindowClosed(true);
    platform::onTerminationSignal(&*application, app::closeOnSignal);
    // Lets desktops match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.ZintraClassic"));
    int code = 0;
    {
        app::Windows windows(*application);
        fmGame->show();
        fmGame->activateWindow();
        code = application->exec();
    }
    app::releaseFolder();
    return code;
}
