/*
 * Turns a player's calls into operations on one voice of the engine, held from open() until
 * close() or destruction. Calls that reach into the voice check for it first, then keep
 * AudioEngine::Lock until they return, because the device's callback mixes the same voice.
 */
#include "audio/MediaPlayer.h"

#include "audio/AudioEngine.h"
#include "audio/Seams.h"
#include "core/system/IoError.h"

namespace audio {

MediaPlayer::MediaPlayer(QString name) : name_(std::move(name)) {}

MediaPlayer::~MediaPlayer()
{
    // Not through close(), so destruction records no operation.
    if (voice_)
        AudioEngine::instance().closeVoice(voice_);
}

void MediaPlayer::record(const char* operation) const
{
    if (seams().players)
        seams().players(*this, operation);
}

void MediaPlayer::open()
{
    record("open");
    // Reopening records "open", then "close". Should openVoice() throw, voice_ is already empty
    // and the player stays closed.
    if (voice_)
        close();
    voice_ = AudioEngine::instance().openVoice(FileName);
}

void MediaPlayer::close()
{
    record("close");
    if (!voice_)
        return;
    AudioEngine::instance().closeVoice(voice_);
    voice_.reset();
}

std::optional<QString> MediaPlayer::failure() const
{
    // Empty for a closed player too, so no failure does not mean ready.
    if (!voice_)
        return std::nullopt;
    AudioEngine::Lock lock;
    return voice_->failure();
}

void MediaPlayer::prepare()
{
    if (!voice_)
        return;
    AudioEngine::Lock lock;
    voice_->prepare();
}

bool MediaPlayer::isPreparing() const
{
    // False before prepare() or play() as well: for music, neither preparing nor ready can mean
    // not yet asked.
    if (!voice_)
        return false;
    AudioEngine::Lock lock;
    return voice_->preparing();
}

bool MediaPlayer::isReady() const
{
    if (!voice_)
        return false;
    AudioEngine::Lock lock;
    return voice_->ready();
}

void MediaPlayer::play()
{
    record("play");
    if (!voice_)
        throw sys::IoError(QStringLiteral("The device is not open"), name_);
    AudioEngine::instance().wake();  // closed while everything was silent
    AudioEngine::Lock lock;
    voice_->play();
}

void MediaPlayer::stop()
{
    record("stop");
    if (!voice_)
        return;
    AudioEngine::Lock lock;
    voice_->stop();
}

void MediaPlayer::rewind()
{
    record("rewind");
    if (!voice_)
        return;
    AudioEngine::Lock lock;
    voice_->rewind();
}

qint64 MediaPlayer::position() const
{
    if (!voice_)
        return 0;
    AudioEngine::Lock lock;
    return voice_->positionMs();
}

qint64 MediaPlayer::length() const
{
    // position() answers 0 here; length() throws, so check isOpen() first.
    if (!voice_)
        throw sys::IoError(QStringLiteral("The device is not open"), name_);
    AudioEngine::Lock lock;
    return voice_->lengthMs();
}

}  // namespace audio
