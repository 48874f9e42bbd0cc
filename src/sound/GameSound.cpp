#include "sound/GameSound.h"

#include "audio/AudioEngine.h"
#include "core/rules/MusicProgress.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "core/system/Report.h"
#include "desktop/EventBoundary.h"
#include "desktop/MessageBox.h"

#include <initializer_list>

namespace sound {

const QString GameSound::NoDeviceText = QStringLiteral("Sound driver not found. Sound effects and music disabled.");

GameSound::GameSound()
{
    tMidi.onTimer = [this] { tMidiTimer(); };
    audio::AudioEngine::instance().onBackgroundFailure = [this] { desktop::runHandler([this] { musicFailed(); }); };
    // The device is opened off the UI thread; when the first open fails or
    // the server does not answer, it is told as a missing device.
    audio::AudioEngine::instance().onDeviceFailure = [this](const QString& reason) {
        desktop::runHandler([this, reason] {
            if (SoundReady)
                noDevice(reason);
        });
    };
}

GameSound::~GameSound()
{
    audio::AudioEngine::instance().onBackgroundFailure = nullptr;
    audio::AudioEngine::instance().onDeviceFailure = nullptr;
}

void GameSound::noDevice(const QString& reason)
{
    sys::reportError(QStringLiteral("no sound: ") + reason);
    // Not ready before the box shows: the program may close meanwhile.
    SoundReady = 0;
    mpMidi.stop();
    tMidi.setEnabled(false);
    showProgress(false, 0);
    showLateBox([] { desktop::messageBox(NoDeviceText, desktop::BoxCaption, desktop::MsgButtons::Ok, true); });
}

void GameSound::showLateBox(const std::function<void()>& showBox)
{
    if (aroundLateBox)
        aroundLateBox(showBox);
    else
        showBox();
}

// An effect whose file could not be opened is silent, not an error at every
// event.
static void playEffect(audio::MediaPlayer& effect)
{
    if (effect.isOpen())
        effect.play();
}

static void tellMusicDisabled(const QString& reason)
{
    sys::reportError(QStringLiteral("no music: ") + reason);
    desktop::messageBox(QStringLiteral("Music disabled: %1.\rSound effects play.").arg(reason), desktop::BoxCaption);
}

void GameSound::musicFailed()
{
    const std::optional<QString> failure = mpMidi.failure();
    if (!failure)
        return;  // told already, or music that has been replaced meanwhile
    // Closed, as music that cannot open at all: silent, and no progress bar.
    mpMidi.close();
    tMidi.setEnabled(false);
    showProgress(false, 0);
    const QString reason = *failure;
    showLateBox([reason] { tellMusicDisabled(reason); });
}

void GameSound::opened()
{
    SoundReady = -1;
    // The effects need only the sound device. Music needs a soundfont too;
    // without one (or with music that cannot be read) only the music is off,
    // and the player is told why.
    // Only a missing sound device silences everything. A sound whose file
    // could not be made (its extraction failed, which was reported with the
    // file's name and the system's reason) or cannot be played stays silent
    // alone: an effect's failure is shown as an error of that file, the
    // music's in the music's box.
    QString musicOff;
    for (audio::MediaPlayer* p : {&mpMidi, &mpDown, &mpBoom, &mpTable, &mpCong, &mpLine}) {
        if (p->FileName.isEmpty())
            continue;
        try {
            p->open();
        } catch (const audio::SoundDeviceError& e) {
            noDevice(e.message());
            return;
        } catch (const sys::IoError& e) {
            if (p == &mpMidi) {
                musicOff = e.message();
            } else {
                sys::reportError(QStringLiteral("no sound effect: ") + e.message());
                desktop::showCurrentException();
            }
        }
    }
    if (!musicOff.isEmpty())
        tellMusicDisabled(musicOff);
    // The synthesizer loads only when music is wanted: with the music off
    // at start, when it is switched on.
    if (MusicOn)
        mpMidi.prepare();
}

void GameSound::started()
{
    if (MusicOn)
        startMusic();
}

void GameSound::startMusic()
{
    if (!SoundReady || !MusicOn || !mpMidi.isOpen())
        return;
    mpMidi.play();
    showProgress(true, 0);
    tMidi.setEnabled(true);
}

void GameSound::showProgress(bool shown, int percent)
{
    if (shown == progressShown_ && percent == progress_)
        return;
    progressShown_ = shown;
    progress_ = percent;
    if (onProgress)
        onProgress();
}

void GameSound::dropStarted()
{
    if (!SoundReady)
        return;
    mpBoom.rewind();
    if (EffectsOn)
        playEffect(mpDown);
}

void GameSound::ticked(const rules::cycle::TickOutcome& outcome)
{
    if (!SoundReady)
        return;
    if (outcome.landed()) {
        mpDown.rewind();
        if (EffectsOn)
            playEffect(outcome.rowsRemoved > 0 ? mpLine : mpBoom);
    }
    if (outcome.kind == rules::cycle::TickOutcome::Kind::GameOver)
        return;
    if (MusicOn && mpMidi.isOpen() && mpMidi.position() == mpMidi.length()) {
        mpMidi.rewind();
        mpMidi.play();
    }
}

void GameSound::paused()
{
    if (!SoundReady)
        return;
    mpLine.rewind();
    mpBoom.rewind();
    mpDown.rewind();
    mpMidi.stop();
}

void GameSound::resumed()
{
    if (SoundReady && MusicOn && mpMidi.isOpen())
        mpMidi.play();
}

void GameSound::tableShown()
{
    if (!SoundReady)
        return;
    mpCong.rewind();
    if (EffectsOn)
        playEffect(mpTable);
}

void GameSound::entryAsked()
{
    if (SoundReady && EffectsOn)
        playEffect(mpCong);
}

void GameSound::effectsSwitched()
{
    if (SoundReady)
        EffectsOn = EffectsOn ? 0 : -1;
}

void GameSound::musicSwitched()
{
    if (!SoundReady)
        return;
    if (MusicOn) {
        MusicOn = 0;
        mpMidi.stop();
        tMidi.setEnabled(false);
        showProgress(false, progress_);
    } else {
        MusicOn = -1;
        // Music that failed to open (no soundfont, say) stays silent, and no
        // progress bar shows for it.
        if (!mpMidi.isOpen())
            return;
        mpMidi.play();
        tMidi.setEnabled(true);
        showProgress(true, progress_);
    }
}

void GameSound::musicChosen(const QString& fileName)
{
    if (!sys::pathExists(fileName))
        desktop::messageBox(QStringLiteral("File not found. Try again..."), desktop::BoxCaption);
    mpMidi.close();
    mpMidi.FileName = fileName;
    mpMidi.open();
    mpMidi.prepare();  // a piece chosen is told at once when it cannot play
    if (MusicOn) {
        mpMidi.play();
        showProgress(true, 0);
        tMidi.setEnabled(true);
    }
}

void GameSound::closing()
{
    tMidi.setEnabled(false);
    if (SoundReady)
        desktop::runHandler([this] { playEffect(mpBoom); });
}

void GameSound::closed()
{
    for (audio::MediaPlayer* p : {&mpDown, &mpTable, &mpCong, &mpLine, &mpBoom, &mpMidi})
        sys::ignoringErrors([p] { p->close(); });
}

void GameSound::tMidiTimer()
{
    // A music file that failed to open counts as closed and silent: 0.
    showProgress(progressShown_, mpMidi.isOpen() ? rules::musicPercent(mpMidi.position(), mpMidi.length()) : 0);
}

}  // namespace sound
