#pragma once

// The game's sound: the six players under their game names, the music's
// progress, and one method for each event of the game that makes a sound. The
// windows tell it what happened; it decides what plays. No window here: the
// game window shows the progress it is handed.

#include "audio/MediaPlayer.h"
#include "core/rules/Cycle.h"
#include "desktop/Timer.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace sound {

class GameSound {
public:
    GameSound();
    ~GameSound();
    GameSound(const GameSound&) = delete;
    GameSound& operator=(const GameSound&) = delete;

    // What the player is told when there is no sound device.
    static const QString NoDeviceText;

    // The sound flags, as the settings file stores them: 0 off, any other value
    // on (-1 as set by the game). SoundReady is on once the players opened.
    std::int32_t SoundReady = 0;
    std::int32_t EffectsOn = -1;
    std::int32_t MusicOn = -1;

    audio::MediaPlayer mpMidi{QStringLiteral("mpMidi")};
    audio::MediaPlayer mpBoom{QStringLiteral("mpBoom")};
    audio::MediaPlayer mpDown{QStringLiteral("mpDown")};
    audio::MediaPlayer mpTable{QStringLiteral("mpTable")};
    audio::MediaPlayer mpCong{QStringLiteral("mpCong")};
    audio::MediaPlayer mpLine{QStringLiteral("mpLine")};
    // Updates the progress while the music is on.
    desktop::Timer tMidi{440};

    // The music's progress: whether it is shown, and the whole percentage
    // played. onProgress runs whenever either changes.
    bool progressShown() const { return progressShown_; }
    int progress() const { return progress_; }
    std::function<void()> onProgress;
    // Shows a box that may come while a game runs (the sound device or the
    // music failing late, from another thread's answer): the game window
    // pauses a running game around it, as around every other dialog. Unset,
    // the box just shows.
    std::function<void(const std::function<void()>& showBox)> aroundLateBox;

    // The game window opened: the players are opened (the player is told when
    // there is no sound device, or no music).
    void opened();
    // Start-up is done, the pictures loaded: the music starts if it is on.
    void started();
    // A fast drop started.
    void dropStarted();
    // A tick of the game timer did what the outcome says. The music plays again
    // from the start when it reached its end during a game that goes on.
    void ticked(const rules::cycle::TickOutcome& outcome);
    void paused();
    void resumed();
    // The TOP10 table is shown; the name of a new TOP10 entry is asked.
    void tableShown();
    void entryAsked();
    // F8 and F9: effects, music on or off.
    void effectsSwitched();
    void musicSwitched();
    // A music file was chosen (F7): it replaces the music and plays if the music
    // is on. Throws sys::IoError when it cannot be played; the music is closed then.
    void musicChosen(const QString& fileName);
    // The game window closes: the closing sound starts (effects on or off) and
    // the progress stops. Once the window's pictures are deleted, closed()
    // closes every player, errors ignored.
    void closing();
    void closed();

    // The progress timer's tick.
    void tMidiTimer();
    // The music's preparation failed after it opened: the player is told why,
    // once, and only the music is off, as when it cannot open at all.
    void musicFailed();
    // There is no sound device (the first open failed, or the sound server
    // did not answer): everything is silent for the run, and the player is
    // told.
    void noDevice(const QString& reason);

private:
    void startMusic();
    void showLateBox(const std::function<void()>& showBox);
    void showProgress(bool shown, int percent);
    bool progressShown_ = false;
    int progress_ = 0;
};

}  // namespace sound
