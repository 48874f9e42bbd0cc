// How soon an effect starts: the time from play() to the first buffer the
// device takes with the effect in it, on whatever sound server is running.
// Measured both with the device open (a sound played a moment ago) and after
// the device was closed by silence, when play() opens it first. Prints the
// median and the slowest of RUNS tries of each (default 15); the slowest is
// what a sound asked for just after the device took its last buffer waits.
//
// With BENCH_SINK_MONITOR set, it also records the sink's monitor and prints
// when the effect is heard there: the first frame above -40 dBFS, timed by
// the arrival of its 5 ms block counted back to that frame. Its value is
// "default" for the default capture device (PULSE_SOURCE=<sink>.monitor on
// PulseAudio; PIPEWIRE_PROPS='{ stream.capture.sink=true }' on PipeWire), or
// part of a capture device's name as SDL lists them.
//
//   build/bench/bench_wake [RUNS]

#include "Content.h"
#include "audio/AudioEngine.h"
#include "audio/MediaPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Lets the event loop run (the device is closed from it) for `ms`.
void pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The monitor's recording: when the first loud frame arrived since it was
// armed (0: not yet).
std::atomic<bool> armed{false};
std::atomic<std::int64_t> heardNs{0};

void captured(void*, std::uint8_t* stream, int bytes)
{
    const std::int64_t arrived = nowNs();
    if (!armed)
        return;
    const auto* samples = reinterpret_cast<const float*>(stream);
    const int count = bytes / int(sizeof(float));
    for (int i = 0; i < count; ++i) {
        if (std::fabs(samples[i]) > 0.01f) {
            const int framesAfter = (count - i) / 2;
            heardNs = arrived - std::int64_t(framesAfter) * 1'000'000'000 / audio::OutputRate;
            armed = false;
            return;
        }
    }
}

// Opens a capture device (nullptr: the default one) in 5 ms blocks, started.
SDL_AudioDeviceID openCapture(const char* name)
{
    SDL_AudioSpec want{};
    want.freq = audio::OutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 256;
    want.callback = captured;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(name, 1, &want, nullptr, 0);
    if (device)
        SDL_PauseAudioDevice(device, 0);
    return device;
}

// Opens the capture device whose name holds `part`, or the default one for
// "default" (PULSE_SOURCE picks it on PulseAudio); 0 when there is none.
SDL_AudioDeviceID openMonitor(const QByteArray& part)
{
    SDL_InitSubSystem(SDL_INIT_AUDIO);  // the engine's backend, started by its open
    if (part == "default")
        return openCapture(nullptr);
    for (int i = 0; i < SDL_GetNumAudioDevices(1); ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        if (name && QByteArray(name).contains(part))
            return openCapture(name);
    }
    std::fprintf(stderr, "bench_wake: no capture device named like \"%s\"\n", part.constData());
    return 0;
}

// Milliseconds from play() until the effect's position moves, polled every
// quarter millisecond. The events run meanwhile: a device closed by silence is
// opened on the engine's opening thread and taken on this one.
double startLatency(audio::MediaPlayer& effect, std::vector<double>* heard = nullptr)
{
    effect.rewind();
    QElapsedTimer t;
    t.start();
    heardNs = 0;
    armed = heard != nullptr;
    const std::int64_t asked = nowNs();
    effect.play();
    while (effect.position() == 0 && t.nsecsElapsed() < 2'000'000'000) {
        QCoreApplication::processEvents();
        QThread::usleep(250);
    }
    if (heard) {
        while (heardNs == 0 && t.nsecsElapsed() < 3'000'000'000) {
            QCoreApplication::processEvents();
            QThread::usleep(250);
        }
        armed = false;
        if (heardNs != 0)
            heard->push_back(double(heardNs - asked) / 1e6);
    }
    return double(t.nsecsElapsed()) / 1e6;
}

void print(const char* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%-44s median %6.1f ms   slowest %6.1f ms\n", name, values[values.size() / 2], values.back());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir dir;
    QFile file(dir.filePath("Line.wav"));
    file.open(QIODevice::WriteOnly);
    file.write(generator::lineSound());
    file.close();
    auto& engine = audio::AudioEngine::instance();
    audio::MediaPlayer effect(QStringLiteral("mpLine"));
    effect.FileName = file.fileName();
    effect.open();
    while (!effect.isReady() || !engine.deviceOpen())
        pause(10);
    const QByteArray monitorName = qgetenv("BENCH_SINK_MONITOR");
    const SDL_AudioDeviceID monitor = monitorName.isEmpty() ? 0 : openMonitor(monitorName);

    std::vector<double> open, closed, heardOpen, heardClosed;
    for (int i = 0; i < runs; ++i) {
        // With the device open: another sound a moment ago, ended at a moment
        // that falls anywhere in the device's period.
        effect.play();
        pause(1000 + QRandomGenerator::global()->bounded(100));
        effect.stop();
        open.push_back(startLatency(effect, monitor ? &heardOpen : nullptr));
        effect.stop();
        // After silence has closed the device.
        pause(audio::AudioEngine::IdleCloseMs + 300);
        while (engine.deviceOpen())
            pause(50);
        closed.push_back(startLatency(effect, monitor ? &heardClosed : nullptr));
        effect.stop();
    }
    print("effect start, device open", open);
    print("effect start, device closed by silence", closed);
    if (!heardOpen.empty())
        print("effect heard at the sink, device open", heardOpen);
    if (!heardClosed.empty())
        print("effect heard at the sink, device closed", heardClosed);
    if (monitor)
        SDL_CloseAudioDevice(monitor);
    return 0;
}
