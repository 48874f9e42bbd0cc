#pragma once

// The music's own sequencer: sends a piece's events to a FluidSynth
// synthesizer at their times, counted in frames of the output. Every start,
// whether the first or after a rewind, sends the events of the first tick
// like any other (FluidSynth's player drops the notes of the tick it seeks
// to). Only the audio folder includes this.

#include "audio/FluidSynth.h"
#include "core/codec/MidiFile.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace audio {

class MidiSequencer {
public:
    // `bytes` is the file the events were read from (it holds the system
    // exclusive messages); `rate` the output's frames a second.
    MidiSequencer(QByteArray bytes, std::vector<codec::MidiEvent> events, codec::MidiTiming timing, int rate);
    MidiSequencer(const MidiSequencer&) = delete;
    MidiSequencer& operator=(const MidiSequencer&) = delete;

    // Sends every event due at the current frame, in the piece's order.
    void sendDue(const Fluid& f, fluid_synth_t* synth);
    // Counts frames rendered while the piece plays.
    void advance(int frames) { frame_ += frames; }
    // The last event has been sent and the piece's length has passed.
    bool finished() const { return next_ >= events_.size() && frame_ >= endFrame_; }
    // Back to the first frame: the next sendDue() starts from the first event.
    void rewind();

    std::int64_t frame() const { return frame_; }
    std::int64_t endFrame() const { return endFrame_; }

private:
    QByteArray bytes_;
    std::vector<codec::MidiEvent> events_;
    codec::MidiTiming timing_;
    codec::MidiTiming::Clock clock_;  // reads timing_
    int rate_;
    std::int64_t endFrame_;
    std::int64_t frame_ = 0;
    size_t next_ = 0;  // the first event not yet sent
    std::int64_t nextFrame_ = -1;  // its frame, once worked out

    std::int64_t frameOf(std::int64_t tick);
    void send(const Fluid& f, fluid_synth_t* synth, const codec::MidiEvent& e) const;
};

}  // namespace audio
