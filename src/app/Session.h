#pragma once

// The running game as one session: its state, its sound and its windows,
// created at start-up in their order and destroyed in the reverse order. The
// windows' names (fmGame, fmNew, ...) are aliases to the windows it owns, set
// while they live.

#include "core/rules/GameState.h"
#include "desktop/Application.h"
#include "sound/GameSound.h"

#include <memory>

class TfmGame;
class TfmAbout;
class TfmNew;
class TfmFinal;
class TfmTable;
class TfmName;
class TfmSavedName;
class TfmLoadSave;
class TfmBoss;

namespace app {

class Session {
public:
    // Installs the handler that shows a message and ends the program, claims the
    // working folder, shows the splash and creates every window in its order
    // (fmGame first). The message loop is the caller's.
    explicit Session(desktop::Application& application);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TGameState state;
    sound::GameSound sound;

private:
    // One window and its alias: the alias is cleared when the window goes.
    template <class T>
    class Owned {
    public:
        explicit Owned(T*& alias) : alias_(alias) {}
        ~Owned() { reset(); }
        void reset()
        {
            form_.reset();
            alias_ = nullptr;
        }
        void set(T* form) { form_.reset(alias_ = form); }

    private:
        T*& alias_;
        std::unique_ptr<T> form_;
    };

    desktop::Application& application_;
    // In the order of creation; members are destroyed in the reverse order.
    Owned<TfmGame> game_;
    Owned<TfmAbout> about_;
    Owned<TfmNew> new_;
    Owned<TfmFinal> final_;
    Owned<TfmTable> table_;
    Owned<TfmName> name_;
    Owned<TfmSavedName> savedName_;
    Owned<TfmLoadSave> loadSave_;
    Owned<TfmBoss> boss_;
};

// Logout, kill and Ctrl+C close the game as F10 does: working files deleted,
// players closed, settings written; then the program ends with exit code 0.
// Errors go to standard error only, since nobody may be there to answer a box.
[[noreturn]] void closeOnSignal();

}  // namespace app
