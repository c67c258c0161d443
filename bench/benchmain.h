#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

// The main of a benchmark program over widgets: an offscreen application unless a platform
// is set; `soltar` releases the program's fixtures while the application still lives.
inline int correrBenchmarks(int argc, char **argv, const std::function<void()> &soltar)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    soltar();
    return 0;
}
