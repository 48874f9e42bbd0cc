#include "desktop/Signals.h"

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace desktop {

namespace {

int wakeFds[2] = {-1, -1};
volatile std::sig_atomic_t signalled = 0;

void onSignal(int sig)
{
    if (signalled) {
        // The close already runs: the player insists.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    signalled = 1;
    // The close runs from the event loop. A start-up that hangs never gets
    // there: the program is ended all the same after ten seconds.
    ::alarm(10);
    const char byte = char(sig);
    [[maybe_unused]] const auto written = ::write(wakeFds[1], &byte, 1);
}

}  // namespace

void catchTerminationSignals()
{
    if (wakeFds[0] >= 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t handled;
    sigemptyset(&handled);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(sig, &action, nullptr);
        sigaddset(&handled, sig);
    }
    // A launcher may have blocked them (a blocked signal stays pending for
    // good): the program takes them from here on.
    ::pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

void onTerminationSignal(QObject* context, std::function<void()> handler)
{
    catchTerminationSignals();
    if (wakeFds[0] < 0)
        return;
    // A signal caught before this point waits in the pipe and is handled as
    // soon as events are processed.
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char byte;
        while (::read(wakeFds[0], &byte, 1) > 0) {}
        handler();
    });
}

}  // namespace desktop
