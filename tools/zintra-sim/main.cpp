// zintra-sim: plays the real game headless from a script on standard input and
// prints what the script's "dump" asks and every window that opens. The script
// format is in the README. "zintra-sim settings FILE ..." changes fields of a
// settings file instead, through the game's own reader and writer.

#include "Driver.h"

#include "core/codec/Settings.h"
#include "core/system/IoError.h"
#include "desktop/Application.h"

#include <QTextStream>
#include <csignal>
#include <cstdio>

namespace {

// zintra-sim settings FILE [title TEXT] [icon FILE] [boss on|off]: the boss
// key's title, icon file and switch written into an existing settings file,
// its other fields kept. 0 when written, 2 on a bad argument or a file that
// cannot be read or written.
int changeSettings(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: zintra-sim settings FILE [title TEXT] [icon FILE] [boss on|off]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    try {
        TSettingsRecord record = codec::settings::read(file);
        for (int i = 3; i + 1 < argc; i += 2) {
            const QByteArray field = argv[i];
            const QString value = QString::fromLocal8Bit(argv[i + 1]);
            if (field == "title") {
                record.BossTitle = value;
            } else if (field == "icon") {
                record.BossIconFile = value;
            } else if (field == "boss" && (value == "on" || value == "off")) {
                record.BossEnabled = value == "on" ? -1 : 0;
            } else {
                std::fprintf(stderr, "zintra-sim: settings: \"%s %s\" is not a field and its value\n", argv[i],
                             argv[i + 1]);
                return 2;
            }
            if (value.size() > codec::settings::StringCapacity) {
                std::fprintf(stderr, "zintra-sim: settings: %s is longer than %d characters\n", argv[i],
                             codec::settings::StringCapacity);
                return 2;
            }
        }
        codec::settings::write(record, file);
    } catch (const sys::IoError& e) {
        std::fprintf(stderr, "zintra-sim: settings: %s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "settings") == 0)
        return changeSettings(argc, argv);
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
