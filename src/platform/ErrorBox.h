#pragma once

#include <functional>

namespace platform {

// The event boundary: runs a handler, and shows an I/O error (or any other
// exception) that escapes it in the standard error box. The handler ends there;
// the program goes on.
void runHandler(const std::function<void()>& handler);

// The standard error box for the exception being handled: a message box with
// the application title as caption and the error's text.
void showCurrentException();

}  // namespace platform
