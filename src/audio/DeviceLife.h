#pragma once

// The sound device's life: whether a device is open, being opened, closed by
// silence or lost, and what follows each event. No SDL and no clock of its
// own: what it asks of the sound system goes through Actions, and what it
// needs to know comes in with the events, so that its rules are tested as a
// table of event sequences.
//
//   Closed --want--> Opening --answer--> Open --silence--> IdleClosed
//   Open --server gone--> Lost;  IdleClosed, Lost --want--> Opening
//   Opening --error--> back where it came from, tried again at the next want
//   Opening --deadline--> told, and still in flight: a late answer is taken
//
// One open in flight and one device at the most. All on the UI thread.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace audio {

using DeviceId = std::uint32_t;

class DeviceLife {
public:
    enum class State { Closed, Opening, Open, IdleClosed, Lost };

    // What the life asks of the sound system. Each returns at once, except
    // closeNow, which is for the end.
    struct Actions {
        // Starts open number `open` on the device's thread; its answer comes
        // back through answered().
        std::function<void(int open)> beginOpen;
        // The device is ours now: the audio thread's clocks are reset, and it
        // runs unless paused.
        std::function<void(DeviceId, bool paused)> take;
        // Closes a device (0: none) on the device's thread, never waiting
        // for the server, and then drops that many references on SDL's
        // audio. An open device holds one; so does the hold kept while
        // closed by silence.
        std::function<void(DeviceId, int audioReferences)> closeAway;
        // The same, here and now: the disk driver's file is complete
        // afterwards.
        std::function<void(DeviceId, int audioReferences)> closeNow;
        // Starts or stops the watch: watched() twice a second.
        std::function<void(bool on)> watch;
        // Whether any voice should sound; asked only while no device is open.
        std::function<bool()> sounding;
        // Told on standard error.
        std::function<void(const QString&)> report;
    };

    // What the watch saw at one tick.
    struct Look {
        bool stopped = false;  // SDL says the device stopped
        std::int64_t callbackMs = 0;  // when the callback last began or ended
        bool inCallback = false;  // the callback is running now
        // Whether the device plays to a sound server, which may go away
        // without a word. SDL's disk and dummy drivers play to a file or to
        // nothing: they are never lost, and a write held up by a busy disk
        // is no lost server.
        bool toServer = true;
    };

    // The watch ticks this often; four quiet ticks in a row (2 s, twenty
    // periods and more) are a lost device.
    static constexpr int WatchIntervalMs = 500;
    static constexpr int QuietWatchesLost = 2000 / WatchIntervalMs;

    explicit DeviceLife(Actions actions) : act_(std::move(actions)) {}

    // The program starts: an open overlaps its start-up.
    void openEarly();
    // A player opens: a device is wanted, from any state.
    void ensureOpen();
    // A sound plays: the device comes back when silence or a lost server
    // closed it.
    void wake();
    // Closes the device, or the one being opened as soon as it is answered.
    void close();
    // The device has been silent for a while (nothing sounds).
    void silent();
    void setPaused(bool paused);
    // Open number `open` is answered: a device, or 0 and the error. Returns
    // the first open's failure when the player is to be told of it now.
    std::optional<QString> answered(int open, DeviceId device, const QString& error);
    // Open number `open` did not answer in time: the first open's failure
    // to tell the player, once.
    std::optional<QString> deadlinePassed(int open, const QString& reason);
    // The watch's tick.
    void watched(const Look& look);

    State state() const { return state_; }
    DeviceId device() const { return device_; }
    int openInFlight() const { return state_ == State::Opening ? open_ : 0; }

private:
    void startOpening();
    void reportOnce(bool& reported, const QString& text);

    Actions act_;
    State state_ = State::Closed;
    State openingFrom_ = State::Closed;  // where a failed open goes back to
    DeviceId device_ = 0;
    int open_ = 0;  // the number of the latest open
    bool paused_ = false;
    bool everOpened_ = false;
    // While closed by silence (and opening from there), a hold on SDL's
    // audio keeps opening again quick.
    bool held_ = false;  // one reference on SDL's audio
    // close() came while an open was in flight: the device is closed as
    // soon as it is answered, unless it is wanted again meanwhile.
    bool closeWhenAnswered_ = false;
    bool deadlineTold_ = false;  // the open in flight missed its deadline, and it was told
    bool lostReported_ = false;  // told once
    bool reopenFailed_ = false;  // told once until a device opens again
    // The watch: the callback time it saw last, and how many of its ticks in
    // a row saw no callback since.
    std::int64_t watchedCallbackMs_ = 0;
    int quietWatches_ = 0;
};

}  // namespace audio
