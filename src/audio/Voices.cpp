#include "audio/Voices.h"

#include "audio/MidiVoice.h"
#include "audio/WavVoice.h"
#include "core/codec/MidiFile.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"

namespace audio {

std::shared_ptr<Voice> makeVoice(const QString& fileName)
{
    if (fileName.isEmpty())
        throw sys::IoError(QStringLiteral("No file name given"), fileName);
    // A file is read no further than a sound can be long, whatever it holds:
    // a huge file would take seconds and gigabytes to read on the UI thread,
    // and the synthesizer as long again to take in.
    const QByteArray bytes = sys::readFileHead(fileName, MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        throw sys::IoError(QStringLiteral("The file is too large to play (over %1 MB)").arg(MaxFileSize >> 20),
                           fileName);
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE")
        return makeWavVoice(fileName, bytes);
    if (bytes.startsWith("MThd")) {
        auto timing = codec::readMidiTiming(bytes);
        if (!timing)
            throw sys::IoError(QStringLiteral("The MIDI file is damaged"), fileName);
        if (timing->trackCount > MaxMidiTracks)
            throw sys::IoError(QStringLiteral("The MIDI file has more than %1 tracks").arg(MaxMidiTracks), fileName);
        return makeMidiVoice(bytes, std::move(*timing));
    }
    throw sys::IoError(QStringLiteral("The file is neither WAVE audio nor MIDI"), fileName);
}

}  // namespace audio
