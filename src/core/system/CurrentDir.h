#pragma once

#include <QString>

namespace platform {

// Remembers the current directory and makes it current again. Every file name of
// the game is relative to it, and file dialogs may change it while the player
// browses.
class CurrentDirGuard {
public:
    CurrentDirGuard();
    ~CurrentDirGuard();
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

    const QString& saved() const { return saved_; }
    // Makes the remembered directory current; throws IoError when that fails.
    void restore();

private:
    QString saved_;
    bool restored_ = false;
};

}  // namespace platform
