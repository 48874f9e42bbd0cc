// Zintra Classic: program entry. The program reads no command line; it expects
// its data archive "zintra.dat" in the current directory and keeps its settings,
// saved games and TOP10 table there.

#include "app/Startup.h"
#include "game/Game_fm.h"

int main(int argc, char** argv)
{
    platform::Application application(argc, argv);
    application.setQuitOnLastWindowClosed(true);
    // Lets desktops match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zintra-classic"));
    app::createWindows(application);
    fmGame->show();
    fmGame->activateWindow();
    return application.exec();
}
