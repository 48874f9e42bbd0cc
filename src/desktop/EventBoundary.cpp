/*
 * Turns an exception that escapes a handler into text and hands it to the active collector, or to
 * a message box when there is none. Collectors nest through one shared pointer: each keeps the one
 * it displaced and puts it back on finishing, so the innermost must finish first.
 */
#include "desktop/EventBoundary.h"

#include "core/system/IoError.h"
#include "core/system/Report.h"
#include "desktop/Application.h"
#include "desktop/MessageBox.h"

#include <exception>
#include <new>

namespace desktop {

static ErrorCollector* activeCollector = nullptr;

void showCurrentException()
{
    QString text;
    try {
        // Rethrown only to sort it by type, so a call is valid only while an exception is being
        // handled; otherwise this ends the program.
        throw;
    } catch (const sys::IoError& e) {
        text = e.message();
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("Not enough memory");
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    if (activeCollector)
        activeCollector->add(text);
    else
        messageBox(text, Application::title());
}

void runHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        showCurrentException();
    }
}

ErrorCollector::ErrorCollector(Report report) : report_(report), outer_(activeCollector)
{
    activeCollector = this;
}

ErrorCollector::~ErrorCollector()
{
    finish();
}

void ErrorCollector::add(const QString& text)
{
    errors_.append(text);
    sys::reportError(text);
}

void ErrorCollector::finish()
{
    if (finished_)
        return;
    finished_ = true;
    // Restored before the box opens, so that an error arriving meanwhile is not added to this
    // finished list.
    activeCollector = outer_;
    if (report_ == Report::StandardErrorOnly || errors_.isEmpty())
        return;
    QString text = errors_.first();
    if (errors_.size() == 2)
        text += QStringLiteral("\r\rAnd 1 more error (all of them are listed on standard error).");
    else if (errors_.size() > 2)
        text += QStringLiteral("\r\rAnd %1 more errors (all of them are listed on standard error).")
                    .arg(errors_.size() - 1);
    messageBox(text, Application::title());
}

}  // namespace desktop
