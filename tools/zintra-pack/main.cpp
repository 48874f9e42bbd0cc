// zintra-pack: builds, lists and extracts the game's data archive.
//
//   zintra-pack pack <folder or manifest> -o zintra.dat
//   zintra-pack list zintra.dat
//   zintra-pack extract zintra.dat NAME

#include "Pack.h"

#include "core/codec/AnsiText.h"
#include "core/codec/Archive.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "core/system/ProgramEnd.h"

#include <QCoreApplication>
#include <cstdio>
#include <stdexcept>

// Returns 2, so that a script can tell a wrong command line from a failed operation, which ends
// with 1.
static int usage()
{
    std::fputs("usage: zintra-pack pack <folder or manifest> -o <archive>\n"
               "       zintra-pack list <archive>\n"
               "       zintra-pack extract <archive> <member name>\n",
               stderr);
    return 2;
}

// Picks the command by its word and the exact number of arguments; anything else falls through to
// the usage text. Failures are not handled here but travel as exceptions to main.
static int run(const QStringList& args)
{
    if (args.size() == 4 && args[0] == "pack" && args[2] == "-o") {
        // The archive is complete in memory before the output is touched, so a bad member leaves
        // an existing file as it was.
        const QByteArray bytes = pack::buildArchive(pack::collectInputs(args[1]));
        sys::writeFileAtomic(args[3], bytes);
        return 0;
    }
    if (args.size() == 2 && args[0] == "list") {
        for (const auto& member : codec::archive::readDirectory(args[1]))
            std::printf("%-15s %10d %10lld\n", qPrintable(codec::AnsiCodec(1252).decode(member.entry.Name)),
                        member.entry.Size, static_cast<long long>(member.fileOffset));
        return 0;
    }
    if (args.size() == 3 && args[0] == "extract") {
        std::printf("%s\n", qPrintable(codec::archive::expandFrom(args[1], args[2])));
        return 0;
    }
    return usage();
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Set before any command runs. It ends the process itself, so control does not come back to
    // the code that called it.
    sys::setProgramEndHandler([](const QString&, const QString& text, bool) {
        std::fprintf(stderr, "zintra-pack: %s\n", qPrintable(text));
        std::exit(1);
    });
    // Both handlers print the message and fall through to the return of 1 below.
    try {
        return run(app.arguments().mid(1));
    } catch (const sys::IoError& e) {
        std::fprintf(stderr, "zintra-pack: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zintra-pack: %s\n", e.what());
    }
    return 1;
}
