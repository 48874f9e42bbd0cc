#include "game/Game_fm.h"

#include "platform/MessageBox.h"
#include "sound/MusicProgress.h"

#include <QFileInfo>
#include <cstdio>

// The game window's sound: opening the six players, the music switch, the music
// choice and the progress bar. The effects are played where the game's events
// happen (Game_fm.cpp).

using namespace platform;

void TfmGame::openPlayers()
{
    GameState.SoundReady = -1;
    // The effects need only the sound device. Music needs a soundfont too;
    // without one (or with music that cannot be read) only the music is off,
    // and the player is told why.
    QString musicOff;
    try {
        for (MediaPlayer* p : {&mpMidi, &mpDown, &mpBoom, &mpTable, &mpCong, &mpLine}) {
            try {
                p->open();
            } catch (const SoundDeviceError&) {
                throw;
            } catch (const IoError& e) {
                if (p != &mpMidi)
                    throw;
                musicOff = e.message();
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ZINTRA: no sound: %s\n", e.what());
        messageBox(QStringLiteral("Sound driver not found. Sound effects and music disabled."), QStringLiteral("ZINTRA"),
                   MsgButtons::Ok, true);
        GameState.SoundReady = 0;
        return;
    }
    if (!musicOff.isEmpty()) {
        std::fprintf(stderr, "ZINTRA: no music: %s\n", qPrintable(musicOff));
        messageBox(QStringLiteral("Music disabled: %1.\rSound effects play.").arg(musicOff), QStringLiteral("ZINTRA"));
    }
}

void TfmGame::StartMusic()
{
    if (!GameState.SoundReady || !GameState.MusicOn || !mpMidi.isOpen())
        return;
    mpMidi.play();
    pbMidi->setValue(0);
    pbMidi->show();
    tMidi.setEnabled(true);
}

void TfmGame::sbMPlayClick()
{
    auto& s = GameState;
    if (!s.SoundReady)
        return;
    if (s.MusicOn) {
        s.MusicOn = 0;
        mpMidi.stop();
        tMidi.setEnabled(false);
        pbMidi->hide();
    } else {
        s.MusicOn = -1;
        // A music file that failed to open counts as closed and silent.
        if (mpMidi.isOpen())
            mpMidi.play();
        tMidi.setEnabled(true);
        pbMidi->show();
    }
}

void TfmGame::sbMSelectClick()
{
    auto& s = GameState;
    if (s.Paused)
        return;
    if (!s.SoundReady) {
        messageBox(QStringLiteral("Sound driver not found. Sound effects and music disabled."), QStringLiteral("ZINTRA"));
        return;
    }
    if (s.GameOn)
        sbPauseClick();
    const auto chosen = odMidi.execute();  // keeps the current directory
    if (!chosen) {
        sbPauseClick();
        return;
    }
    if (!QFileInfo::exists(*chosen))
        messageBox(QStringLiteral("File not found. Try again..."), QStringLiteral("ZINTRA"));
    mpMidi.close();
    mpMidi.FileName = *chosen;
    mpMidi.open();  // a failure ends the command here: the game stays paused
    if (s.MusicOn) {
        mpMidi.play();
        pbMidi->setValue(0);
        pbMidi->show();
        tMidi.setEnabled(true);
    }
    sbPauseClick();
}

void TfmGame::tMidiTimer()
{
    // A music file that failed to open counts as closed and silent: 0.
    pbMidi->setValue(mpMidi.isOpen() ? MusicPercent(mpMidi.position(), mpMidi.length()) : 0);
}

