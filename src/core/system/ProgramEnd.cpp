/*
 * Raises the ending flag, passes the message to the seam, else to the installed handler, else to
 * standard error, and then leaves through exitNow().
 */
#include "core/system/ProgramEnd.h"

#include "core/system/Report.h"
#include "core/system/Seams.h"

#include <cstdio>
#include <cstdlib>

namespace sys {

static ProgramEndHandler& endHandler()
{
    static ProgramEndHandler handler;
    return handler;
}

void setProgramEndHandler(ProgramEndHandler handler)
{
    endHandler() = std::move(handler);
}

static bool ending = false;

bool programEnding()
{
    return ending;
}

void endProgram(const QString& caption, const QString& text, bool beep)
{
    // Raised before the message is shown, so that code running meanwhile already gets true from
    // programEnding().
    ending = true;
    if (seams().programEnd) {
        // A test watching the ending goes on afterwards.
        struct Reset {
            // Runs during unwinding too, so a seam that throws leaves the flag false again.
            ~Reset() { ending = false; }
        } reset;
        seams().programEnd(caption, text, beep);
    } else if (endHandler())
        endHandler()(caption, text, beep);
    else
        reportError(caption + QStringLiteral(": ") + text);
    exitNow(1);
}

void endProgramQuietly()
{
    ending = true;
    if (seams().programEnd) {
        struct Reset {
            ~Reset() { ending = false; }
        } reset;
        seams().programEnd(QString(), QString(), false);
    }
    exitNow(0);
}

void exitNow(int code)
{
    // _Exit need not flush stdio buffers, so all output streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace sys
