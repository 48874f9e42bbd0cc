#include "audio/DeviceLife.h"

#include <utility>

namespace audio {

void DeviceLife::startOpening()
{
    closeWhenAnswered_ = false;
    deadlineTold_ = false;
    openingFrom_ = state_;
    state_ = State::Opening;
    act_.beginOpen(++open_);
}

void DeviceLife::reportOnce(bool& reported, const QString& text)
{
    if (!std::exchange(reported, true))
        act_.report(text);
}

void DeviceLife::openEarly()
{
    if (state_ == State::Closed)
        startOpening();
}

void DeviceLife::ensureOpen()
{
    switch (state_) {
    case State::Open:
        return;
    case State::Opening:
        closeWhenAnswered_ = false;  // wanted again
        return;
    case State::Closed:
    case State::IdleClosed:
    case State::Lost:
        startOpening();
        return;
    }
}

void DeviceLife::wake()
{
    if (state_ == State::IdleClosed || state_ == State::Lost)
        startOpening();
    else if (state_ == State::Opening)
        closeWhenAnswered_ = false;  // wanted again
}

void DeviceLife::close()
{
    act_.watch(false);
    if (state_ == State::Opening) {
        // Still waiting for the server: nothing of SDL's is touched
        // meanwhile, as the opening thread is in it.
        closeWhenAnswered_ = true;
        return;
    }
    const DeviceId device = std::exchange(device_, 0);
    const int references = (device ? 1 : 0) + (std::exchange(held_, false) ? 1 : 0);
    if (device || references)
        act_.closeNow(device, references);
    state_ = State::Closed;  // a lost device's SDL audio is shut down already
}

void DeviceLife::silent()
{
    if (state_ != State::Open)
        return;
    // The device's reference on SDL's audio stays as the hold: opening again
    // is quick.
    act_.closeAway(std::exchange(device_, 0), 0);
    held_ = true;
    state_ = State::IdleClosed;
    act_.watch(false);
}

void DeviceLife::setPaused(bool paused)
{
    paused_ = paused;
}

std::optional<QString> DeviceLife::answered(int open, DeviceId device, const QString& error)
{
    if (state_ != State::Opening || open != open_) {
        // Not the open in flight (there is never another): what it gave is
        // not kept.
        if (device)
            act_.closeAway(device, 1);
        return std::nullopt;
    }
    if (std::exchange(closeWhenAnswered_, false)) {
        // Closed meanwhile: what the server gave is closed now, away from
        // this thread.
        const int references = (device ? 1 : 0) + (std::exchange(held_, false) ? 1 : 0);
        if (device || references)
            act_.closeAway(device, references);
        state_ = State::Closed;
        return std::nullopt;
    }
    if (device) {
        // The device holds its own reference on SDL's audio now.
        if (std::exchange(held_, false))
            act_.closeAway(0, 1);
        state_ = State::Open;
        device_ = device;
        everOpened_ = true;
        reopenFailed_ = false;
        quietWatches_ = 0;
        act_.take(device, paused_);
        act_.watch(true);
        return std::nullopt;
    }
    state_ = openingFrom_;
    if (state_ == State::Lost)
        act_.watch(true);  // tried again while music should sound
    if (!everOpened_)
        return deadlineTold_ ? std::nullopt : std::optional<QString>(error);
    // The sound server went away meanwhile: the game goes on silently and
    // tries again at the next sound.
    reportOnce(reopenFailed_, QStringLiteral("the sound device cannot be opened again: ") + error);
    return std::nullopt;
}

std::optional<QString> DeviceLife::deadlinePassed(int open, const QString& reason)
{
    if (state_ != State::Opening || open != open_ || deadlineTold_)
        return std::nullopt;  // answered meanwhile
    // It stays in flight: a server that answers late (its session manager
    // started) still gives the game its sound, and no second open starts
    // beside it.
    deadlineTold_ = true;
    if (!everOpened_)
        return reason;
    reportOnce(reopenFailed_, QStringLiteral("the sound device cannot be opened again: ") + reason);
    return std::nullopt;
}

void DeviceLife::watched(const Look& look)
{
    // The quiet ticks are counted on the watch's own ticks, each of which saw
    // no new call: a callback that is still running (slow on a busy machine),
    // or one that waited while the UI thread held the device's lock and
    // could not tick, is no lost device.
    if (state_ != State::Open || paused_ || !look.toServer || look.inCallback || look.callbackMs != watchedCallbackMs_)
        quietWatches_ = 0;
    else
        ++quietWatches_;
    watchedCallbackMs_ = look.callbackMs;
    if (state_ == State::Open && (look.stopped || quietWatches_ >= QuietWatchesLost)) {
        quietWatches_ = 0;
        // The sound server went away (killed, restarted) or stopped
        // answering: SDL runs the device on as silence but will never play it
        // again. It is closed, and SDL's audio with it, so that the next open
        // connects anew.
        act_.closeAway(std::exchange(device_, 0), 1);
        state_ = State::Lost;
        reopenFailed_ = false;
        reportOnce(lostReported_,
                   QStringLiteral("the sound device was lost; it is opened again when the sound server is back"));
    }
    // Music that should play comes back as soon as the server does; an
    // effect opens the device again itself.
    const bool sounding = state_ == State::Lost && act_.sounding();
    if (sounding)
        startOpening();
    if (state_ != State::Open && !sounding)
        act_.watch(false);
}

}  // namespace audio
