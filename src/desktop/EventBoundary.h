#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>

namespace desktop {

// The event boundary: runs a handler, and shows an I/O error (or any other
// exception) that escapes it in the standard error box. The handler ends there;
// the program goes on.
void runHandler(const std::function<void()>& handler);

// Connects a signal (a click, a toggle, Enter in an edit field) to a handler
// that runs inside the event boundary: an error it throws is shown in the
// standard error box and never unwinds through the toolkit's signal code. The
// handler is a member function of `context` or any callable without arguments.
template <class Sender, class Signal, class Context, class Handler>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Context* context, Handler handler)
{
    if constexpr (std::is_member_function_pointer_v<Handler>)
        return QObject::connect(sender, signal, context,
                                [context, handler] { runHandler([&] { (context->*handler)(); }); });
    else
        return QObject::connect(sender, signal, context, [handler] { runHandler(handler); });
}

// The standard error box for the exception being handled: a message box with
// the application title as caption and the error's text.
void showCurrentException();

// While one exists, the errors that reach the event boundary are gathered
// instead of shown one box each: every one goes to standard error at once, and
// finish() shows one box with the first and the number of the others (or, for
// a close on a signal, no box at all). Start-up uses it, where a damaged
// archive or a full folder would otherwise bring up a box per step.
class ErrorCollector {
public:
    enum class Report { OneBox, StandardErrorOnly };
    explicit ErrorCollector(Report report = Report::OneBox);
    ~ErrorCollector();
    ErrorCollector(const ErrorCollector&) = delete;
    ErrorCollector& operator=(const ErrorCollector&) = delete;

    void add(const QString& text);
    const QStringList& errors() const { return errors_; }
    // Stops gathering and reports what was gathered; the destructor does it too.
    void finish();

private:
    Report report_;
    QStringList errors_;
    ErrorCollector* outer_;
    bool finished_ = false;
};

}  // namespace desktop
