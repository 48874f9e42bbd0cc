/*
 * Composes the background music and writes it as a MIDI file of four tracks. The tune and its
 * chords are kept as two separate lists of bars, which backgroundMusic() walks with one index, so
 * both must have the same length. Notes are placed at absolute ticks in any order; each track
 * sorts them and turns them into time differences only when its chunk is made.
 */
#include "Content.h"

#include <algorithm>
#include <vector>

namespace generator {

namespace {

// Keeps the low byte of each value, so callers pass 0 to 255.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

constexpr int Division = 480;  // ticks per quarter note
constexpr int Eighth = Division / 2;

struct Event {
    int tick;
    int order;  // note-offs before note-ons at the same tick
    QByteArray bytes;
};

class Track {
public:
    void add(int tick, QByteArray bytes, int order = 1) { events_.push_back({tick, order, std::move(bytes)}); }
    // Order 0 puts the instrument change ahead of the first note-on at tick 0, which would
    // otherwise sound with the wrong instrument.
    void program(int channel, int program) { add(0, bytes({0xC0 | channel, program}), 0); }
    // The channel is ORed into the low four bits of the status byte, so it must be 0 to 15; pitch
    // and velocity must stay below 128.
    void note(int channel, int tick, int length, int pitch, int velocity)
    {
        add(tick, bytes({0x90 | channel, pitch, velocity}));
        add(tick + length, bytes({0x80 | channel, pitch, 0}), 0);
    }
    void meta(int tick, int type, const QByteArray& data)
    {
        QByteArray b = bytes({0xFF, type});
        // The length is written as one plain byte, so the data must be shorter than 128 bytes.
        b.append(char(data.size()));
        add(tick, b + data, 0);
    }

    // Sorts a copy and writes each event after its distance from the one before: a note-on at 0,
    // its note-off at 468 and the next note-on at 480 give 0, 468 and 12.
    QByteArray chunk(int endTick) const
    {
        std::vector<Event> events = events_;
        // Stability keeps events of equal tick and order as they were added.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        QByteArray body;
        int now = 0;
        for (const Event& e : events) {
            body += midiVariableLength(std::uint32_t(e.tick - now));
            now = e.tick;
            body += e.bytes;
        }
        // The pause up to endTick gives every track the same length, so a loop keeps its last bar
        // whole. An event beyond endTick gives 0 here instead of a negative number turned into a
        // huge delay.
        body += midiVariableLength(std::uint32_t(std::max(0, endTick - now)));
        // End of track; the explicit length is needed because the literal contains a zero byte.
        body += QByteArray("\xFF\x2F\x00", 3);
        return midiTrackChunk(body);
    }

private:
    std::vector<Event> events_;
};

// Notes as (pitch, length in eighths).
struct Note {
    int pitch;
    int eighths;
};
using Bar = std::vector<Note>;

// MIDI note numbers, one per semitone, so adding 12 raises a note by an octave.
enum : int {
    E4 = 64,
    FS4 = 66,
    G4 = 67,
    A4 = 69,
    B4 = 71,
    C5 = 72,
    CS5 = 73,
    D5 = 74,
    E5 = 76,
    FS5 = 78,
    G5 = 79,
};

// A minuet in G major (a public-domain piece of the early 18th century), in our
// own arrangement: the first part with its repeat, a second part in D major of
// our own, and the first part again. 32 bars of 3/4 at 90 beats a minute: 64 s,
// ending on the downbeat so that the piece loops cleanly.
std::vector<Bar> melody()
{
    // Every bar must add up to six eighths. backgroundMusic() starts each bar at a fixed tick, so
    // a longer one would run into the next and a shorter one would leave a gap.
    const std::vector<Bar> opening = {
        {{D5, 2}, {G4, 1}, {A4, 1}, {B4, 1}, {C5, 1}},  {{D5, 2}, {G4, 2}, {G4, 2}},
        {{E5, 2}, {C5, 1}, {D5, 1}, {E5, 1}, {FS5, 1}}, {{G5, 2}, {G4, 2}, {G4, 2}},
        {{C5, 2}, {D5, 1}, {C5, 1}, {B4, 1}, {A4, 1}},  {{B4, 2}, {C5, 1}, {B4, 1}, {A4, 1}, {G4, 1}},
    };
    const std::vector<Bar> firstEnding = {{{FS4, 2}, {G4, 1}, {A4, 1}, {B4, 1}, {G4, 1}}, {{A4, 6}}};
    const std::vector<Bar> secondEnding = {{{A4, 2}, {B4, 1}, {A4, 1}, {G4, 1}, {FS4, 1}}, {{G4, 6}}};
    const std::vector<Bar> second = {
        {{FS5, 2}, {D5, 1}, {E5, 1}, {FS5, 1}, {D5, 1}},
        {{E5, 2}, {A4, 2}, {A4, 2}},
        {{D5, 2}, {B4, 1}, {CS5, 1}, {D5, 1}, {B4, 1}},
        {{CS5, 2}, {A4, 2}, {A4, 2}},
        {{B4, 2}, {G4, 1}, {A4, 1}, {B4, 1}, {G4, 1}},
        {{A4, 2}, {FS4, 1}, {G4, 1}, {A4, 1}, {FS4, 1}},
        {{G4, 2}, {E4, 2}, {CS5, 2}},
        {{D5, 6}},
    };
    // The opening with its two endings fills bars 0 to 15, the second part 16 to 23, and the
    // return 24 to 31.
    std::vector<Bar> bars;
    auto append = [&](const std::vector<Bar>& part) { bars.insert(bars.end(), part.begin(), part.end()); };
    append(opening);
    append(firstEnding);
    append(opening);
    append(secondEnding);
    append(second);
    append(opening);
    append(secondEnding);
    return bars;
}

// One chord a bar: the bass note and the triad of the accompaniment.
struct Chord {
    int bass;
    int triad[3];
};
// Dlow and Gb reuse the triads of D and G over another bass note.
constexpr Chord G{43, {55, 59, 62}}, C{48, {55, 60, 64}}, Am{45, {57, 60, 64}}, D{50, {54, 57, 62}},
    Dlow{38, {54, 57, 62}}, Gb{47, {55, 59, 62}}, A{45, {57, 61, 64}}, Bm{47, {59, 62, 66}};

// Must follow the parts in melody() bar for bar; both come to 32.
std::vector<Chord> harmony()
{
    const std::vector<Chord> opening = {G, Gb, C, Gb, Am, G};
    std::vector<Chord> chords;
    auto append = [&](const std::vector<Chord>& part) { chords.insert(chords.end(), part.begin(), part.end()); };
    append(opening);
    append({D, Dlow});
    append(opening);
    append({D, G});
    append({D, A, Bm, A, G, D, A, Dlow});
    append(opening);
    append({D, G});
    return chords;
}

}  // namespace

QByteArray backgroundMusic()
{
    const std::vector<Bar> bars = melody();
    const std::vector<Chord> chords = harmony();
    const int barTicks = 3 * Division;
    const int endTick = int(bars.size()) * barTicks;

    Track conductor;
    conductor.meta(0, 0x03, "Minuet");
    conductor.meta(0, 0x58, QByteArray("\x03\x02\x18\x08", 4));  // 3/4
    // 666666 microseconds, stored as the three bytes 0A 2C 2A, highest first.
    const int microsPerQuarter = 60'000'000 / 90;
    conductor.meta(0, 0x51, bytes({microsPerQuarter >> 16, (microsPerQuarter >> 8) & 0xff, microsPerQuarter & 0xff}));

    Track lead;  // harpsichord, joined by a flute an octave up in the second half
    lead.program(0, 6);
    lead.program(3, 73);
    Track bass;  // cello
    bass.program(1, 42);
    Track accompaniment;  // pizzicato strings on beats two and three
    accompaniment.program(2, 45);

    for (size_t b = 0; b < bars.size(); ++b) {
        int tick = int(b) * barTicks;
        for (const Note& n : bars[b]) {
            const int length = n.eighths * Eighth;
            const bool downbeat = tick % barTicks == 0;
            // Ending 12 ticks early separates repeated pitches: an eighth of 240 ticks sounds for
            // 228. The first note of a bar is struck harder.
            lead.note(0, tick, length - 12, n.pitch, downbeat ? 100 : 84);
            if (b >= 16)
                lead.note(3, tick, length - 20, n.pitch + 12, downbeat ? 70 : 58);
            tick += length;
        }
        const int barStart = int(b) * barTicks;
        const Chord& chord = chords[b];
        bass.note(1, barStart, barTicks - 40, chord.bass, 88);
        // Beat 0 belongs to the bass; the triad sounds at 480 and 960 ticks into the bar.
        for (int beat = 1; beat <= 2; ++beat)
            for (int pitch : chord.triad)
                accompaniment.note(2, barStart + beat * Division, Division - 60, pitch, beat == 1 ? 64 : 56);
    }

    // Format 1 means tracks played together; the count must match the chunks appended below, and
    // the tempo track comes first.
    QByteArray file = midiHeaderChunk(1, 4, Division);
    file += conductor.chunk(endTick);
    file += lead.chunk(endTick);
    file += bass.chunk(endTick);
    file += accompaniment.chunk(endTick);
    return file;
}

}  // namespace generator
