#pragma once

// A media player: one sound file (WAVE or MIDI, told apart by its content) on
// one voice of our mixer. Play rewinds first when at the end, goes on when
// already playing, and returns at once; stop keeps the position; rewind stops
// and moves to the start. Positions and lengths are in milliseconds.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/system/IoError.h"

namespace audio {

class Voice;

class MediaPlayer {
public:
    explicit MediaPlayer(QString name);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    const QString& name() const { return name_; }
    QString FileName;

    // Throws SoundDeviceError (AudioEngine.h) without a sound device, sys::IoError when the file
    // cannot be played.
    void open();
    void close();  // errors are not reported
    void play();  // an error on a closed player
    void stop();
    void rewind();
    qint64 position() const;
    qint64 length() const;  // an error on a closed player
    bool isOpen() const { return voice_ != nullptr; }
    // Starts loading the music's synthesizer in the background, which
    // otherwise waits for the first play (nothing for an effect).
    void prepare();
    // Whether an open player can sound now (music loads its synthesizer in the
    // background for a moment once prepared).
    bool isReady() const;
    // Whether its preparation runs now.
    bool isPreparing() const;
    // Why an open player will never sound, found after it opened (a damaged
    // soundfont, say); nothing while it may still.
    std::optional<QString> failure() const;

private:
    void record(const char* operation) const;
    QString name_;
    std::shared_ptr<Voice> voice_;
};

}  // namespace audio
