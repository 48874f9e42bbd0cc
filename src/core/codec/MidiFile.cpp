/*
 * Reads a standard MIDI file and turns ticks into milliseconds. readMidi() checks the header, then
 * passes track bodies to walkTrack(), which adds to tempo and event lists shared by the tracks;
 * the lists are sorted by tick only after the last track. Reader remembers a failed read, so
 * callers can read several fields and test ok() once, and a failed walk discards the whole result.
 * ticksToMs() sums the tempo map anew on each call, while Clock keeps its place between calls.
 */
#include "core/codec/MidiFile.h"
#include "core/codec/Coding.h"

#include <algorithm>

namespace codec {

namespace {

class Reader {
public:
    Reader(const QByteArray& bytes, qsizetype from, qsizetype to) : data_(bytes), pos_(from), end_(to) {}

    bool atEnd() const { return pos_ >= end_; }
    bool ok() const { return ok_; }
    int byte()
    {
        if (pos_ >= end_) {
            ok_ = false;
            return 0;
        }
        return static_cast<unsigned char>(data_[pos_++]);
    }
    // A big-endian number of 2, 3 or 4 bytes; 0 past the end.
    std::uint32_t be(int bytes)
    {
        if (end_ - pos_ < bytes) {
            pos_ = end_;
            ok_ = false;
            return 0;
        }
        const char* p = data_.constData() + pos_;
        pos_ += bytes;
        if (bytes == 2)
            return readBE16(p);
        if (bytes == 4)
            return readBE32(p);
        return std::uint32_t(readBE16(p)) << 8 | static_cast<unsigned char>(p[2]);
    }
    // Seven bits a byte, highest first, and a set top bit means more follow: 81 48 gives 1 << 7 |
    // 0x48 = 200. Four bytes at most, so the value stays below 2^28.
    std::uint32_t vlq()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int b = byte();
            v = v << 7 | std::uint32_t(b & 0x7f);
            if (!(b & 0x80))
                return v;
        }
        ok_ = false;  // longer than the format allows
        return 0;
    }
    void skip(std::uint32_t count)
    {
        if (qsizetype(count) > end_ - pos_) {
            ok_ = false;
            pos_ = end_;
        } else {
            pos_ += qsizetype(count);
        }
    }
    qsizetype pos() const { return pos_; }
    // Not bounds-checked: the position must lie inside the file, as walkTrack() ensures by asking
    // only after a skip() that succeeded.
    int byteAt(qsizetype at) const { return static_cast<unsigned char>(data_[at]); }

private:
    const QByteArray& data_;
    qsizetype pos_, end_;
    bool ok_ = true;
};

// Walks one track, collecting its tempo changes and the programs and chorus
// it asks for, and its events when `events` is given; returns its length in
// ticks.
std::optional<std::int64_t> walkTrack(Reader r, std::vector<MidiTiming::TempoChange>& tempos, MidiTiming& timing,
                                      std::vector<MidiEvent>* events)
{
    std::int64_t tick = 0;
    int status = 0;
    while (!r.atEnd()) {
        tick += r.vlq();
        int b = r.byte();
        if (b == 0xFF) {
            const int type = r.byte();
            const std::uint32_t length = r.vlq();
            if (type == 0x51 && length == 3) {
                const int micros = int(r.be(3));
                // A tempo of zero would make time stand still, so it is dropped.
                if (micros > 0)
                    tempos.push_back({tick, micros});
            } else {
                r.skip(length);
            }
            if (type == 0x2F)
                break;
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            const std::uint32_t length = r.vlq();
            const qsizetype at = r.pos();
            r.skip(length);
            // A message continued in F7 packets is not sent whole by any
            // player; the packets themselves are left out as well.
            if (b == 0xF0 && events && r.ok()) {
                // A closing F7 is counted in the length but not kept: five bytes ending in F7 give
                // a dataLength of 4.
                const bool closed = length > 0 && r.byteAt(at + qsizetype(length) - 1) == 0xF7;
                events->push_back({tick, std::uint32_t(at), length - (closed ? 1 : 0), 0xF0, 0, 0});
            }
            continue;
        }
        if (b & 0x80) {
            // After a status byte comes the first data byte; without one, b already is that data
            // byte and the last status holds. In 90 3C 40 00 3E 40 the second note has no 90 of
            // its own.
            status = b;
            b = r.byte();
        } else if (!status) {
            return std::nullopt;  // running status with no status before it
        }
        const int kind = status & 0xF0;
        if (kind == 0xC0)
            timing.programs.set(size_t(b & 0x7f));
        int value = 0;
        // These two kinds carry a single data byte; reading a second would swallow the start of
        // the next delta time.
        if (kind != 0xC0 && kind != 0xD0) {
            value = r.byte();
            // Controller 93 is the chorus send; 99 = 120 starts a parameter
            // number that addresses the soundfont's generators directly.
            if (kind == 0xB0 && ((b == 93 && value > 0) || (b == 99 && value == 120)))
                timing.sendsToChorus = true;
        }
        if (!r.ok())
            return std::nullopt;
        if (events)
            events->push_back({tick, 0, 0, std::uint8_t(status), std::uint8_t(b & 0x7f), std::uint8_t(value & 0x7f)});
    }
    if (!r.ok())
        return std::nullopt;
    return tick;
}

// Reads the header and walks every track; the events in the order of the
// file when `events` is given.
std::optional<MidiTiming> readMidi(const QByteArray& bytes, std::vector<MidiEvent>* events)
{
    Reader header(bytes, 0, bytes.size());
    if (header.be(4) != 0x4D546864)  // "MThd"
        return std::nullopt;
    const std::uint32_t headerLength = header.be(4);
    MidiTiming timing;
    timing.format = int(header.be(2));
    timing.trackCount = int(header.be(2));
    timing.division = int(header.be(2));
    // One test covers the reads above, since a failed read gives 0 and clears ok_. A length of at
    // least 6 also keeps the subtraction below from wrapping.
    if (!header.ok() || headerLength < 6 || timing.format > 2 || timing.trackCount == 0 || timing.division == 0)
        return std::nullopt;
    header.skip(headerLength - 6);

    std::vector<MidiTiming::TempoChange> tempos;
    qsizetype pos = header.pos();
    int tracksRead = 0;
    // A file with fewer tracks than its header says is accepted if it has at least one; a tail too
    // short for a chunk header is ignored.
    while (tracksRead < timing.trackCount && pos + 8 <= bytes.size()) {
        Reader chunk(bytes, pos, bytes.size());
        const std::uint32_t id = chunk.be(4);
        const std::uint32_t length = chunk.be(4);
        const qsizetype body = chunk.pos();
        if (qsizetype(length) > bytes.size() - body)
            return std::nullopt;
        if (id == 0x4D54726B) {  // "MTrk"
            // The reader ends with the chunk, so a track cannot run into the next one, yet its
            // positions still count from the start of the file, as dataOffset needs.
            const auto ticks = walkTrack(Reader(bytes, body, body + qsizetype(length)), tempos, timing, events);
            if (!ticks)
                return std::nullopt;
            timing.totalTicks = std::max(timing.totalTicks, *ticks);
            ++tracksRead;
        }
        pos = body + qsizetype(length);
    }
    if (tracksRead == 0)
        return std::nullopt;

    // Stable, so of several changes at one tick the last in the file wins: the earlier ones span
    // no ticks.
    std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
    if (tempos.empty() || tempos.front().tick != 0)
        tempos.insert(tempos.begin(), {0, 500000});  // the default of 120 beats a minute
    timing.tempoMap = std::move(tempos);
    timing.lengthMs = timing.ticksToMs(timing.totalTicks);
    return timing;
}

}  // namespace

double MidiTiming::ticksToMs(std::int64_t tick) const
{
    // The high byte is a negative frame rate and the low byte the ticks in a frame; the tempo map
    // plays no part. 0xE728 is 25 frames of 40 ticks, so one tick lasts 1 ms.
    if (division & 0x8000) {
        const int fps = -static_cast<std::int8_t>(division >> 8);
        const int perFrame = division & 0xff;
        return fps > 0 && perFrame > 0 ? double(tick) * 1000.0 / (fps * perFrame) : 0.0;
    }
    if (division <= 0)
        return 0.0;
    double ms = 0;
    for (size_t i = 0; i < tempoMap.size(); ++i) {
        const std::int64_t from = tempoMap[i].tick;
        if (from >= tick)
            break;
        // A tempo counts up to the next change or the tick asked for, whichever is first. With
        // division 480 and a tempo of 500000, 960 ticks last 1000 ms.
        const std::int64_t to = i + 1 < tempoMap.size() ? std::min(tick, tempoMap[i + 1].tick) : tick;
        ms += double(to - from) * tempoMap[i].microsPerQuarter / 1000.0 / division;
    }
    return ms;
}

double MidiTiming::Clock::ms(std::int64_t tick)
{
    const MidiTiming& t = *timing_;
    if ((t.division & 0x8000) || t.division <= 0 || t.tempoMap.empty())
        return t.ticksToMs(tick);
    if (tempo_ > 0 && tick < t.tempoMap[tempo_].tick) {  // asked for an earlier tick: start again
        tempo_ = 0;
        tempoStartMs_ = 0;
    }
    // Adds the whole span of each tempo left behind. With division 480, 500000 at tick 0 and
    // 250000 at tick 480, tick 960 gets 500 ms here and 250 ms below, 750 in all.
    while (tempo_ + 1 < t.tempoMap.size() && t.tempoMap[tempo_ + 1].tick <= tick) {
        const auto& from = t.tempoMap[tempo_];
        const auto& to = t.tempoMap[tempo_ + 1];
        tempoStartMs_ += double(to.tick - from.tick) * from.microsPerQuarter / 1000.0 / t.division;
        ++tempo_;
    }
    const auto& in = t.tempoMap[tempo_];
    return tempoStartMs_ + double(tick - in.tick) * in.microsPerQuarter / 1000.0 / t.division;
}

std::optional<MidiTiming> readMidiTiming(const QByteArray& bytes)
{
    return readMidi(bytes, nullptr);
}

std::vector<MidiEvent> readMidiEvents(const QByteArray& bytes)
{
    std::vector<MidiEvent> events;
    if (!readMidi(bytes, &events))
        return {};
    // Tracks were read one after another; a stable sort merges them and keeps a program change
    // ahead of the note that follows it at the same tick.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
    return events;
}

}  // namespace codec
