#pragma once

// Our own reading of a standard MIDI file: its header, tracks and tempo map. The
// music player takes the piece's length from here (the synthesizer reports the
// end of a song late), and converts between ticks and milliseconds with it.

#include <QByteArray>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

namespace codec {

struct MidiTiming {
    int format = 0;
    int trackCount = 0;
    int division = 0;  // ticks per quarter note, or the SMPTE word as stored
    std::int64_t totalTicks = 0;  // the last event of the longest track
    double lengthMs = 0;

    struct TempoChange {
        std::int64_t tick;
        int microsPerQuarter;
    };
    std::vector<TempoChange> tempoMap;  // always starts at tick 0

    // The program numbers the piece selects on any channel, and whether it
    // sends anything to the chorus (controller 93 above zero, or the
    // soundfont parameters that can set a chorus send).
    std::bitset<128> programs;
    bool sendsToChorus = false;

    double ticksToMs(std::int64_t tick) const;
};

// Nothing when the bytes are not a MIDI file that can be read to its end.
std::optional<MidiTiming> readMidiTiming(const QByteArray& bytes);

}  // namespace codec
