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

    // Converts ticks that only grow to milliseconds in steps of constant time,
    // walking the tempo map once: for playing a piece event by event.
    class Clock {
    public:
        explicit Clock(const MidiTiming& timing) : timing_(&timing) {}
        double ms(std::int64_t tick);

    private:
        const MidiTiming* timing_;
        size_t tempo_ = 0;  // the tempo in force at the last tick asked
        double tempoStartMs_ = 0;  // when that tempo began
    };
};

// One event of a piece as a synthesizer takes it: a channel message (status
// 0x80..0xEF with its one or two data bytes), or a system exclusive message
// (status 0xF0) whose bytes, without the leading F0 and a closing F7, lie in
// the file at `dataOffset`. Meta events are not kept: the tempo is in the map.
struct MidiEvent {
    std::int64_t tick = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

// Nothing when the bytes are not a MIDI file that can be read to its end.
std::optional<MidiTiming> readMidiTiming(const QByteArray& bytes);

// The piece's events in the order they are played: by tick, and within one
// tick track by track in the order of the file, each track's events in its
// own order (as a standard MIDI player sends them). Empty when the bytes are
// not a MIDI file that readMidiTiming() accepts.
std::vector<MidiEvent> readMidiEvents(const QByteArray& bytes);

}  // namespace codec
