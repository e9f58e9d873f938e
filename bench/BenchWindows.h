#pragma once
// Benchmarks of the program's real windows: a widget application on the offscreen platform with the
// program's resources, and a fixture (the windows and their project) made on first use and freed before the
// application object goes.

#include "BenchMain.h"

#include <QApplication>

#include <memory>

void initWrenfoldResources();

template <class T>
class TBenchFixture
{
public:
    T &get()
    {
        if (!FValue)
            FValue = std::make_unique<T>();
        return *FValue;
    }
    void reset() { FValue.reset(); }

private:
    std::unique_ptr<T> FValue;
};

// Runs the benchmarks chosen on the command line in a widget application; frees fixture before it goes.
template <class T>
int RunWindowBenchmarks(int argc, char **argv, TBenchFixture<T> &fixture)
{
    BenchOffscreenByDefault();
    QApplication app(argc, argv);
    initWrenfoldResources();
    RunBenchmarks(argc, argv);
    fixture.reset();
    return 0;
}
