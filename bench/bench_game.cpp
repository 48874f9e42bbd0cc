// The game window's cost: a full repaint of the playfield, and game ticks (a
// fall, or a landing with its repaint), played through the headless driver.

#include "Driver.h"
#include "desktop/Application.h"
#include "windows/Game_fm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void fullRepaint(benchmark::State& state)
{
    for (auto _ : state)
        fmGame->pbFieldPaint();
}
BENCHMARK(fullRepaint)->Unit(benchmark::kMicrosecond);

static void tick(benchmark::State& state)
{
    for (auto _ : state) {
        if (!fmGame->GameState.GameOn) {
            state.PauseTiming();
            fmGame->sbNewGameClick();
            state.ResumeTiming();
        }
        fmGame->tZintra.fire();
    }
}
BENCHMARK(tick)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    desktop::Application app(argc, argv);
    QTemporaryDir dir;
    QFile::copy(QCoreApplication::applicationDirPath() + "/../game/zintra.dat", dir.filePath("zintra.dat"));
    QDir::setCurrent(dir.path());
    sim::Driver driver(app);
    driver.run("seed 1");
    driver.run("new");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
