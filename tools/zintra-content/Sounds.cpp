#include "Content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace generator {

namespace {

constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;
using Samples = std::vector<double>;

// A small deterministic noise source (xorshift), so the sounds are the same on
// every build.
class Noise {
public:
    double next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / double(UINT32_MAX) * 2.0 - 1.0;
    }

private:
    std::uint32_t state_ = 0x9e3779b9u;
};

Samples silence(double seconds)
{
    return Samples(size_t(seconds * Rate), 0.0);
}

// Adds a bell-like tone: a few inharmonic partials with their own decay.
void addBell(Samples& s, double start, double freq, double length, double level)
{
    const double partials[][3] = {{1.0, 1.0, 1.0}, {2.0, 0.45, 1.7}, {3.01, 0.22, 2.6}, {4.2, 0.1, 3.5}};
    const size_t from = size_t(start * Rate);
    const size_t count = size_t(length * Rate);
    for (size_t i = 0; i < count && from + i < s.size(); ++i) {
        const double t = double(i) / Rate;
        const double attack = std::min(1.0, t / 0.004);
        double v = 0;
        for (const auto& pr : partials)
            v += pr[1] * std::sin(2 * Pi * freq * pr[0] * t) * std::exp(-t * 4.0 * pr[2] / length);
        s[from + i] += level * attack * v;
    }
}

// Adds a brass-like tone: a band-limited sawtooth with a soft attack and release.
void addBrass(Samples& s, double start, double freq, double length, double level)
{
    const size_t from = size_t(start * Rate);
    const size_t count = size_t(length * Rate);
    for (size_t i = 0; i < count && from + i < s.size(); ++i) {
        const double t = double(i) / Rate;
        const double env =
            std::min(1.0, t / 0.03) * std::min(1.0, (length - t) / 0.06) * (0.85 + 0.15 * std::exp(-t * 6));
        double v = 0;
        for (int h = 1; h <= 8 && freq * h < Rate / 2.2; ++h)
            v += std::sin(2 * Pi * freq * h * t + 0.3 * std::sin(2 * Pi * 5.5 * t)) / h * (h == 1 ? 1.0 : 0.8);
        s[from + i] += level * env * v;
    }
}

// Normalises to a peak of about -1 dBFS and fades both ends, so that a sound
// never clips and never clicks.
QByteArray toWav(Samples s)
{
    const size_t fade = size_t(0.005 * Rate);
    for (size_t i = 0; i < fade && i < s.size(); ++i) {
        const double g = double(i) / double(fade);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    double peak = 0;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    const double gain = peak > 0 ? 0.89 / peak : 0;

    std::vector<std::int16_t> points;
    points.reserve(s.size());
    for (double v : s)
        points.push_back(std::int16_t(std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767)));
    return wavBytes(points, Rate);
}

double noteFreq(int midiNote)
{
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

}  // namespace

QByteArray boomSound()
{
    // A soft thud: a falling low sine with a short burst of dull noise.
    Samples s = silence(0.32);
    Noise noise;
    double phase = 0, low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / Rate;
        const double freq = 55 + 90 * std::exp(-t * 18);
        phase += 2 * Pi * freq / Rate;
        low += 0.08 * (noise.next() - low);
        s[i] = std::sin(phase) * std::exp(-t * 11) * std::min(1.0, t / 0.003) + 0.6 * low * std::exp(-t * 40);
    }
    return toWav(s);
}

QByteArray downSound()
{
    // A falling whoosh: noise through a closing low-pass filter, with a gliding tone.
    Samples s = silence(0.42);
    Noise noise;
    double lp = 0, lp2 = 0, phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / Rate;
        const double cutoff = 0.35 * std::exp(-t * 6) + 0.02;
        lp += cutoff * (noise.next() - lp);
        lp2 += cutoff * (lp - lp2);
        phase += 2 * Pi * (900 * std::exp(-t * 5) + 120) / Rate;
        const double env = std::sin(Pi * std::min(1.0, t / 0.42)) * std::exp(-t * 2);
        s[i] = env * (lp2 * 3.0 + 0.18 * std::sin(phase));
    }
    return toWav(s);
}

QByteArray lineSound()
{
    // A bright rising chime: C6, E6, G6, C7 struck one after another.
    Samples s = silence(0.9);
    const int notes[] = {84, 88, 91, 96};
    for (int k = 0; k < 4; ++k)
        addBell(s, 0.06 * k, noteFreq(notes[k]), 0.9 - 0.06 * k, 0.5);
    return toWav(s);
}

QByteArray tableSound()
{
    // A short fanfare: G4 G4 C5, then a held E5 over C5 and G4.
    Samples s = silence(1.25);
    addBrass(s, 0.00, noteFreq(67), 0.14, 0.4);
    addBrass(s, 0.16, noteFreq(67), 0.14, 0.4);
    addBrass(s, 0.32, noteFreq(72), 0.26, 0.45);
    addBrass(s, 0.60, noteFreq(76), 0.62, 0.45);
    addBrass(s, 0.60, noteFreq(72), 0.62, 0.3);
    addBrass(s, 0.60, noteFreq(67), 0.62, 0.25);
    return toWav(s);
}

QByteArray congSound()
{
    // A cheerful jingle: a quick rising run that ends on a bright major chord.
    Samples s = silence(1.3);
    const int run[] = {72, 76, 79, 84, 79, 84, 88};
    for (int k = 0; k < 7; ++k)
        addBell(s, 0.09 * k, noteFreq(run[k]), 0.35, 0.45);
    for (int note : {84, 88, 91})
        addBell(s, 0.66, noteFreq(note), 0.64, 0.35);
    return toWav(s);
}

}  // namespace generator
