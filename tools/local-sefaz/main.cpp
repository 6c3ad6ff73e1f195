// pdv-sefaz-local: a homologation tax authority on 127.0.0.1 for the demo
// shop, for training and for trying the point of sale by hand. It serves the
// NFC-e SOAP services over HTTPS with client certificates, keeps its root
// and server certificate in its folder, and issues the demo taxpayer's
// certificate from that root.
//
//   pdv-sefaz-local --folder DIR [--port N] [--port-file FILE]
//                   [--schemas DIR] [--behaviour B]
//   pdv-sefaz-local --folder DIR --issue-taxpayer FILE.pfx --cnpj N --company NAME
//
// The taxpayer certificate's password comes from the environment variable
// PDV_SEFAZ_CERTIFICATE_PASSWORD, never from the command line, which any
// user of the machine can read.
#include "sefaz/LocalSefazCertificates.h"
#include "sefaz/LocalSefazServer.h"
#include "sefaz/SefazBehaviour.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

using namespace pdv::test;

// Exit code for work that went wrong. It is the default of fail(), so a company name or CNPJ
// turned down while issuing ends with it too.
constexpr int kFailed = 1;
// Exit code for options that are missing or unusable, and for an absent password.
constexpr int kUsageRefused = 2;
// The root and server certificate stay valid for a long demo; the root is
// made again when it would expire within a day.
constexpr int kCertificateDays = 825;

// Written by the signal handler and polled by main. This type is one that a handler may set while
// the program is interrupted anywhere.
volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag, since very little else is allowed inside a signal handler; main does the
// actual stopping.
extern "C" void requestStop(int)
{
    stopRequested = 1;
}

// Returns the code it is given, so that a caller can report and leave in one statement. Messages
// go to standard error, which keeps standard output for the lines a script may read.
int fail(const QString& message, int code = kFailed)
{
    QTextStream(stderr) << "pdv-sefaz-local: " << message << '\n';
    return code;
}

// Turns the command line's values into a request and the result into an exit code. Options that
// were not given arrive as empty strings, and issueTaxpayerCertificate refuses them.
int issueTaxpayer(const LocalSefazCertificates& certificates, const QString& file,
                  const QString& cnpj, const QString& company)
{
    const QString password = qEnvironmentVariable("PDV_SEFAZ_CERTIFICATE_PASSWORD");
    // An unset variable reads as empty too. Checking here gives exit code 2; the same check inside
    // issueTaxpayerCertificate would end as 1.
    if (password.isEmpty())
        return fail(QStringLiteral("set PDV_SEFAZ_CERTIFICATE_PASSWORD to the password of the "
                                   "certificate file"),
                    kUsageRefused);
    LocalTaxpayerRequest request;
    request.cnpj = cnpj;
    request.companyName = company;
    QString error;
    const QString serial = issueTaxpayerCertificate(certificates, request, file, password, &error);
    // An empty serial is the sign of failure, and error then holds the reason.
    if (serial.isEmpty())
        return fail(QStringLiteral("taxpayer certificate not issued: %1").arg(error));
    QTextStream(stdout) << "serial=" << serial << '\n';
    return 0;
}

// QSaveFile writes to a temporary file and renames it on commit, so a script waiting for the port
// file does not find it half written. If opening or writing fails, commit is not reached and an
// earlier file stays as it was.
bool writePortFile(const QString& path, int port)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(QByteArray::number(port) + '\n') > 0 && file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local homologation tax authority (NFC-e SOAP services, HTTPS with client certificates on "
        "127.0.0.1).\nBehaviours: autorizar, rejeitar:CODE[:TEXT], atrasar:MS, perder-resposta."));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("Folder of the authority's certificates "
                                                   "(sefaz-ca.pem: the root clients trust)."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: a free one)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption portFile(QStringLiteral("port-file"),
                                      QStringLiteral("Written with the port once the authority listens."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption schemas(QStringLiteral("schemas"),
                                     QStringLiteral("Folder of the schema packages PL_008i2 and PL_009_V4; "
                                                    "messages are checked against them."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption behaviour(QStringLiteral("behaviour"),
                                       QStringLiteral("How notes are treated (default autorizar)."),
                                       QStringLiteral("B"), QStringLiteral("autorizar"));
    const QCommandLineOption issue(QStringLiteral("issue-taxpayer"),
                                   QStringLiteral("Issue a taxpayer certificate (PKCS#12) and exit."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption cnpj(QStringLiteral("cnpj"), QStringLiteral("CNPJ of the taxpayer (14 characters, letters upper case)."),
                                  QStringLiteral("N"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company name of the taxpayer."),
                                     QStringLiteral("NAME"));
    parser.addOptions({folder, port, portFile, schemas, behaviour, issue, cnpj, company});
    // Ends the program by itself for --help and for unknown options, so the code below sees only a
    // command line that could be parsed.
    parser.process(app);

    if (!parser.isSet(folder))
        return fail(QStringLiteral("--folder DIR is required"), kUsageRefused);
    // Made absolute, so that the certificate paths built from it do not depend on the working
    // directory.
    const QString home = QDir(parser.value(folder)).absolutePath();
    // Needed by both modes. Issuing into a new folder therefore creates the root first, and a
    // later server run on that folder finds the same root and accepts the taxpayer.
    const LocalSefazCertificates certificates =
        LocalSefazCertificates::inFolder(home, kCertificateDays);
    if (!certificates.ok())
        return fail(QStringLiteral("certificates: %1").arg(certificates.error));

    // Issuing ends here, so the port, behaviour and schema options are not checked in this mode.
    if (parser.isSet(issue))
        return issueTaxpayer(certificates, parser.value(issue), parser.value(cnpj), parser.value(company));

    QString error;
    const std::optional<SefazBehaviour> chosen = SefazBehaviour::parse(parser.value(behaviour), &error);
    if (!chosen)
        return fail(error, kUsageRefused);
    bool number = false;
    const int portNumber = parser.value(port).toInt(&number);
    // The flag is false for text that is no number or does not fit an int; 70000 does parse and is
    // refused by the range. 0 passes and asks for a free port.
    if (!number || portNumber < 0 || portNumber > 65535)
        return fail(QStringLiteral("invalid port %1").arg(parser.value(port)), kUsageRefused);
    if (parser.isSet(schemas) && !QDir(parser.value(schemas)).exists())
        return fail(QStringLiteral("no schema folder %1").arg(parser.value(schemas)), kUsageRefused);

    LocalSefazServerOptions options;
    options.certificateFile = certificates.serverCertificate;
    options.privateKeyFile = certificates.serverKey;
    // Clients prove themselves with certificates this root issued.
    options.clientCaFile = certificates.caCertificate;
    // Stays empty when --schemas was not given.
    options.schemaFolder = parser.value(schemas);
    options.port = portNumber;
    LocalSefazServer server(options);
    // Applied before the start, so that the first request already meets the chosen behaviour.
    chosen->applyTo(server);

    // Installed before the start: a signal that arrives while the server comes up sets the flag,
    // and the loop below then ends at once through the normal stop.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    if (!server.start())
        return fail(server.error());
    // Written only after a successful start, because with --port 0 the real number is known only
    // then. Whoever finds the file can connect.
    if (parser.isSet(portFile) && !writePortFile(parser.value(portFile), server.port()))
        return fail(QStringLiteral("cannot write %1").arg(parser.value(portFile)));
    QTextStream(stdout) << "listening on https://127.0.0.1:" << server.port() << " ("
                        << chosen->description() << ")\n"
                        << Qt::flush;
    // The flag is looked at ten times a second, so stopping takes about 100 ms at most to begin.
    // This thread runs no Qt event loop, so nothing that needs one can be hung on it.
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    QTextStream(stdout) << "stopped\n";
    return 0;
}
