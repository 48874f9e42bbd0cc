// How soon an effect starts: the time from play() to the first buffer the
// device takes with the effect in it, on whatever sound server is running.
// Measured both with the device open (a sound played a moment ago) and after
// the device was closed by silence, when play() opens it first. Prints the
// median and the slowest of RUNS tries of each (default 15); the slowest is
// what a sound asked for just after the device took its last buffer waits.
//
//   build/bench/bench_wake [RUNS]

#include "audio/AudioEngine.h"
#include "audio/MediaPlayer.h"
#include "Content.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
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

// Milliseconds from play() until the effect's position moves, polled every
// quarter millisecond. The events run meanwhile: a device closed by silence is
// opened on a thread of its own and taken on this one.
double startLatency(audio::MediaPlayer& effect)
{
    effect.rewind();
    QElapsedTimer t;
    t.start();
    effect.play();
    while (effect.position() == 0 && t.nsecsElapsed() < 2'000'000'000) {
        QCoreApplication::processEvents();
        QThread::usleep(250);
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
    while (!effect.isReady())
        pause(10);

    std::vector<double> open, closed;
    for (int i = 0; i < runs; ++i) {
        // With the device open: another sound a moment ago, ended at a moment
        // that falls anywhere in the device's period.
        effect.play();
        pause(1000 + QRandomGenerator::global()->bounded(100));
        effect.stop();
        open.push_back(startLatency(effect));
        effect.stop();
        // After silence has closed the device.
        pause(audio::AudioEngine::IdleCloseMs + 300);
        while (engine.deviceOpen())
            pause(50);
        closed.push_back(startLatency(effect));
        effect.stop();
    }
    print("effect start, device open", open);
    print("effect start, device closed by silence", closed);
    return 0;
}
