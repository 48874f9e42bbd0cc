/*
 * Turns event ticks into output frames and sends each event once the frame count reaches it. The
 * caller alternates sendDue() with advance(), which moves frame_; next_ walks events_ in order, so
 * an event waits for those before it. rewind() resets both.
 */
#include "audio/MidiSequencer.h"

#include <cmath>

namespace audio {

// endFrame_ reads timing_, as the parameter is already moved from: 1500 ms at 48000 frames a
// second gives 72000.
MidiSequencer::MidiSequencer(QByteArray bytes, std::vector<codec::MidiEvent> events, codec::MidiTiming timing, int rate)
    : bytes_(std::move(bytes)), events_(std::move(events)), timing_(std::move(timing)), clock_(timing_), rate_(rate),
      endFrame_(std::llround(timing_.lengthMs * rate / 1000.0))
{
}

std::int64_t MidiSequencer::frameOf(std::int64_t tick)
{
    return std::llround(clock_.ms(tick) * rate_ / 1000.0);
}

void MidiSequencer::sendDue(const Fluid& f, fluid_synth_t* synth)
{
    while (next_ < events_.size()) {
        // Worked out once per event; -1 marks it as not yet known.
        if (nextFrame_ < 0)
            nextFrame_ = frameOf(events_[next_].tick);
        // With frames counted in steps of 64, an event at frame 100 goes out at 128.
        if (nextFrame_ > frame_)
            return;
        send(f, synth, events_[next_]);
        ++next_;
        nextFrame_ = -1;
    }
}

void MidiSequencer::rewind()
{
    frame_ = 0;
    next_ = 0;
    nextFrame_ = -1;
    clock_ = codec::MidiTiming::Clock(timing_);
}

// As FluidSynth's own player hands each event to the synthesizer.
void MidiSequencer::send(const Fluid& f, fluid_synth_t* synth, const codec::MidiEvent& e) const
{
    const int channel = e.status & 0x0f;
    switch (e.status & 0xf0) {
    case 0x80:
        f.fluid_synth_noteoff(synth, channel, e.data1);
        break;
    case 0x90:
        f.fluid_synth_noteon(synth, channel, e.data1, e.data2);
        break;
    case 0xA0:
        f.fluid_synth_key_pressure(synth, channel, e.data1, e.data2);
        break;
    case 0xB0:
        f.fluid_synth_cc(synth, channel, e.data1, e.data2);
        break;
    case 0xC0:
        f.fluid_synth_program_change(synth, channel, e.data1);
        break;
    case 0xD0:
        f.fluid_synth_channel_pressure(synth, channel, e.data1);
        break;
    case 0xE0:
        // Two 7-bit halves, low one first: 0 and 64 give 8192, the centre.
        f.fluid_synth_pitch_bend(synth, channel, e.data1 | e.data2 << 7);
        break;
    case 0xF0:
        // A message that is empty or runs past the end of bytes_ is skipped.
        if (e.dataLength > 0 && qsizetype(e.dataOffset) + qsizetype(e.dataLength) <= bytes_.size())
            f.fluid_synth_sysex(synth, bytes_.constData() + e.dataOffset, int(e.dataLength), nullptr, nullptr, nullptr,
                                0);
        break;
    default:
        break;
    }
}

}  // namespace audio
