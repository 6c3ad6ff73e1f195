#pragma once

// What the benchmark programs share: where their databases live and the
// program entry. Header only, so that the bench folder's one-program-per-
// source rule still holds.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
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

// Runs a command to its end; empty on success, otherwise the command and
// what it printed. `password`, when given, reaches it as the environment
// variable PDV_BENCH_PASSWORD (never on its command line).
inline QString runCommand(const QString& program, const QStringList& arguments, const QString& password = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty())
        environment.insert(QStringLiteral("PDV_BENCH_PASSWORD"), password);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
               + QString::fromLocal8Bit(process.readAll()) + process.errorString();
    return {};
}

// The NFe text with the empty enveloped signature of element `id` that the
// xmlsec1 command fills in: the form the program's own signer produces.
inline QString withSignatureTemplate(const QString& note, const QString& id)
{
    const QString c14n = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    const QString signature =
        QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                       "<CanonicalizationMethod Algorithm=\"%1\"/>"
                       "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
                       "<Reference URI=\"#%2\"><Transforms>"
                       "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                       "<Transform Algorithm=\"%1\"/></Transforms>"
                       "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/>"
                       "</Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/>"
                       "</X509Data></KeyInfo></Signature>")
            .arg(c14n, id);
    QString withTemplate = note;
    return withTemplate.replace(QStringLiteral("</NFe>"), signature + QStringLiteral("</NFe>"));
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
