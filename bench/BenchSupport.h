#pragma once

// What the benchmark programs share: where their databases live and the
// program entry. Header only, so that the bench folder's one-program-per-
// source rule still holds.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

namespace pdv::bench {

// The folder of the benchmark databases and of the files the reference
// script reads (bar-code sample, isql copies): PDV_BENCH_DATA, or
// "bench-data" beside the executable, so that it lives in the build folder
// and survives between runs.
inline QString dataFolder()
{
    QString folder = qEnvironmentVariable("PDV_BENCH_DATA");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data");
    QDir().mkpath(folder);
    return folder;
}

inline void note(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

// Writes `lines` to `path`, one a line; false when the file cannot be written.
inline bool writeLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    for (const QString& line : lines) {
        file.write(line.toUtf8());
        file.write("\n");
    }
    return file.flush();
}

// The Qt application object first (settings and paths ask it for the
// program folder), then Google Benchmark as BENCHMARK_MAIN would run it.
inline int runBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

} // namespace pdv::bench
