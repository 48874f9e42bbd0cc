#pragma once

// Our own reading of a SoundFont 2 file, enough to cut it down to the
// instruments one piece of music selects. The synthesizer keeps the whole
// preset and zone structure of every instrument of a font in memory (about
// 10 MiB for the General MIDI font, of which a tune uses a handful), so the
// music loads a copy that holds only what the tune can sound: the same
// records, generators, modulators and sample points, renumbered.

#include <QByteArray>
#include <QByteArrayView>
#include <bitset>
#include <optional>

namespace codec {

struct SoundFontCut {
    QByteArray bytes;  // a complete SoundFont 2 file
    // Whether any zone kept sets a chorus send or has a modulator that feeds
    // one: the chorus then may sound even when the piece sends nothing to it.
    bool zonesSendToChorus = false;
};

// The font cut down to the presets whose program number is in `programs`, in
// every bank (so that the synthesizer's bank fall-backs find the same presets
// as in the whole font), with their instruments and samples. Nothing when the
// font is one this reading does not take apart safely (damaged, ROM samples,
// 24-bit samples, loops outside their sample): the whole font is loaded then.
std::optional<SoundFontCut> cutSoundFont(QByteArrayView font, const std::bitset<128>& programs);

}  // namespace codec
