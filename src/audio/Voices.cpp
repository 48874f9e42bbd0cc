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
    // Music is read no further than a piece can be long: a huge file would
    // take the synthesizer seconds and hundreds of megabytes to take in.
    const bool midi = sys::readFileHead(fileName, 4) == "MThd";
    const QByteArray bytes = midi ? sys::readFileHead(fileName, MaxMidiFileSize + 1) : sys::readWholeFile(fileName);
    if (midi && bytes.size() > MaxMidiFileSize)
        throw sys::IoError(QStringLiteral("The MIDI file is too large to play (over %1 MB)").arg(MaxMidiFileSize >> 20),
                           fileName);
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE")
        return makeWavVoice(fileName, bytes);
    if (bytes.startsWith("MThd")) {
        auto timing = codec::readMidiTiming(bytes);
        if (!timing)
            throw sys::IoError(QStringLiteral("The MIDI file is damaged"), fileName);
        if (timing->trackCount > MaxMidiTracks)
            throw sys::IoError(QStringLiteral("The MIDI file has more than %1 tracks").arg(MaxMidiTracks), fileName);
        return makeMidiVoice(fileName, bytes, std::move(*timing));
    }
    throw sys::IoError(QStringLiteral("The file is neither WAVE audio nor MIDI"), fileName);
}

}  // namespace audio
