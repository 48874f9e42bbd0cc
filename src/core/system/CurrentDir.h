#pragma once

#include <QString>

namespace sys {

// Remembers the current directory and makes it current again. Every file name of
// the game is relative to it, and file dialogs may change it while the player
// browses. The folder is held open and returned to as itself, never by its
// name, so a name that is no valid text in the locale's encoding (or a folder
// renamed meanwhile) does not lose it.
class CurrentDirGuard {
public:
    CurrentDirGuard();
    ~CurrentDirGuard();
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

    // Makes the remembered directory current; throws IoError when that fails.
    // The destructor does it too, quietly, if restore() was not called.
    void restore();

private:
    int folder_;
    bool restored_ = false;
};

}  // namespace sys
