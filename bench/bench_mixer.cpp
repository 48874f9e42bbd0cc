// The mixer's cost: CPU time per second of audio with all six voices playing
// (five effects and the music), rendered by hand with the device paused.
// Reported as "cpu_per_audio_s"; the goal is well under 0.02 (2% of one core).

#include "Content.h"
#include "audio/AudioEngine.h"
#include "audio/MediaPlayer.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// Generates six sounds, writes them to a temporary folder and opens one player on each, then times
// the engine mixing them one buffer per iteration. The players share the single engine instance,
// so one render() call advances them together. Setup and closing stay outside the timed loop.
static void mixSixVoices(benchmark::State& state)
{
    QTemporaryDir dir;
    // The QFile closes as the lambda returns, so the bytes are on disk before open() reads them.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const std::pair<const char*, QByteArray> files[] = {
        {"Boom.wav", generator::boomSound()}, {"Down.wav", generator::downSound()},
        {"Line.wav", generator::lineSound()}, {"Table.wav", generator::tableSound()},
        {"Cong.wav", generator::congSound()}, {"Morvel.mid", generator::backgroundMusic()}};
    std::vector<std::unique_ptr<audio::MediaPlayer>> players;
    for (const auto& [name, bytes] : files) {
        players.push_back(std::make_unique<audio::MediaPlayer>(QString::fromLatin1(name)));
        players.back()->FileName = write(QString::fromLatin1(name), bytes);
        players.back()->open();
    }
    auto& engine = audio::AudioEngine::instance();
    engine.setDevicePaused(true);
    // Two floats for each frame, left and right; render() is given the count in frames.
    std::vector<float> buffer(2 * audio::OutputBufferFrames);
    for (auto& p : players)
        p->play();
    for (auto _ : state) {
        engine.render(buffer.data(), audio::OutputBufferFrames);
        benchmark::DoNotOptimize(buffer.data());
        // Checked after each buffer and inside the timing, so restarts count towards the cost.
        for (auto& p : players)
            if (p->position() >= p->length())
                p->play();  // keep every voice sounding
    }
    const double audioSeconds = double(state.iterations()) * audio::OutputBufferFrames / audio::OutputRate;
    // The rate is audio seconds per CPU second, then inverted: 10 s mixed in 0.1 s gives 100,
    // reported as 0.01.
    state.counters["cpu_per_audio_s"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (auto& p : players)
        p->close();
}
BENCHMARK(mixSixVoices)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // Set before the application object, which picks its platform plugin while being constructed.
    qputenv("SDL_AUDIODRIVER", "dummy");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
