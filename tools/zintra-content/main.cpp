// zintra-content: writes every picture, sound and the music of the game into a
// folder, with a manifest that lists them in archive order ("Main.bmp" first).
//
//   zintra-content <folder>
//   zintra-content --sheet <file.png>     a contact sheet of every picture at 2x
//   zintra-content --icon <file.png> N     the program's icon at N x N pixels, for the desktop

#include "Content.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "--sheet")
        return generator::contactSheet().save(args[1], "PNG") ? 0 : 1;
    if (args.size() == 3 && args[0] == "--icon" && args[2].toInt() >= 16)
        return generator::iconPicture(args[2].toInt()).save(args[1], "PNG") ? 0 : 1;
    // A lone option is no folder: --help asks for the usage, anything else
    // is a mistake, and neither may become a folder of that name.
    if (args.size() != 1 || args[0].startsWith(QLatin1Char('-'))) {
        const bool asked = args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
        std::fputs("usage: zintra-content <folder> | --sheet <file.png> | --icon <file.png> <size>\n",
                   asked ? stdout : stderr);
        return asked ? 0 : 2;
    }
    const QDir dir(args[0]);
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "zintra-content: cannot create %s\n", qPrintable(args[0]));
        return 1;
    }
    QByteArray manifest;
    for (const auto& member : generator::allMembers()) {
        QFile file(dir.filePath(member.name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(member.bytes) != member.bytes.size()) {
            std::fprintf(stderr, "zintra-content: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        manifest += member.name.toUtf8() + '\n';
    }
    QFile list(dir.filePath("manifest"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate) || list.write(manifest) != manifest.size())
        return 1;
    return 0;
}
