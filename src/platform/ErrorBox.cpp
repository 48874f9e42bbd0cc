/*
 * Rethrows the exception being handled to recover its type, takes the text from the matching
 * catch, and shows it in a box.
 */
#include "platform/ErrorBox.h"

#include "platform/Application.h"
#include "platform/IoError.h"
#include "platform/MessageBox.h"

#include <exception>

namespace platform {

void showCurrentException()
{
    QString text;
    try {
        // Needs an active exception: outside a catch block, a bare throw calls std::terminate.
        throw;
    } catch (const IoError& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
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

}  // namespace platform
