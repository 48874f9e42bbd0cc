// Feeds arbitrary bytes to our MIDI reader, as a music file chosen by the player
// would. It must answer or refuse, never crash, hang or read outside the bytes.

#include "core/codec/MidiFile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (auto timing = codec::readMidiTiming(bytes))
        (void)timing->ticksToMs(timing->totalTicks / 2);
    return 0;
}
