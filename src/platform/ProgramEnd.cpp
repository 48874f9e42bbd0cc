/*
 * Hands the message to the installed handler, or prints it to stderr if there is none, then ends
 * the process.
 */
#include "platform/ProgramEnd.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

static ProgramEndHandler& endHandler()
{
    static ProgramEndHandler handler;
    return handler;
}

void setProgramEndHandler(ProgramEndHandler handler)
{
    endHandler() = std::move(handler);
}

void endProgram(const QString& caption, const QString& text, bool beep)
{
    if (endHandler())
        endHandler()(caption, text, beep);
    else
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    // std::_Exit runs no destructors or atexit handlers and may leave buffered output unwritten.
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace platform
