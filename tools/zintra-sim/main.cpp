// zintra-sim: plays the real game headless from a script on standard input and
// prints what the script's "dump" asks and every window that opens. The script
// format is in the README.

#include "Driver.h"

#include "desktop/Application.h"

#include <QTextStream>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    // As the game does: a write past a file size limit fails and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    desktop::Application application(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    sim::Driver driver(application, [&out](const QString& line) {
        out << line << '\n';
        out.flush();
    });
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        if (auto error = driver.run(line)) {
            std::fprintf(stderr, "zintra-sim: line %d: %s\n", number, qPrintable(*error));
            return 2;
        }
    }
    return 0;
}
