#include "SetupOptions.h"

#include "SetupLog.h"

#include "platform/db/ConnectionOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace pdv {

namespace {

// The page sizes the Firebird 3 engine creates databases with.
const int kPageSizes[] = {4096, 8192, 16384};

const QString kUsageHint = QStringLiteral("\rUse --help para ver as opções.");

SetupOptionsParsing refused(const QString& message)
{
    SetupOptionsParsing parsing;
    parsing.message = message + kUsageHint;
    return parsing;
}

} // namespace

SetupOptionsParsing SetupOptions::parse(const QStringList& arguments, const QString& defaultProgramFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Instala o banco de dados do ponto de venda e grava o sistema.ini da pasta do programa.\n"
        "As senhas são lidas das variáveis de ambiente PDV_SETUP_DB_PASSWORD, PDV_SETUP_ADMIN_PASSWORD e\n"
        "PDV_SETUP_TECHNICIAN_CODE; as que faltarem são geradas e mostradas uma única vez."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra esta ajuda."));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Banco de dados: caminho do arquivo, ou servidor:caminho."),
                                      QStringLiteral("NOME"));
    const QCommandLineOption programFolder(QStringLiteral("program-folder"),
                                           QStringLiteral("Pasta do programa pdv (padrão: a pasta deste programa)."),
                                           QStringLiteral("PASTA"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Carrega a loja de demonstração."));
    const QCommandLineOption pageSize(QStringLiteral("page-size"),
                                      QStringLiteral("Tamanho de página de um banco novo (4096, 8192 ou 16384)."),
                                      QStringLiteral("N"), QStringLiteral("8192"));
    const QCommandLineOption schemas(QStringLiteral("schemas"),
                                     QStringLiteral("Instala um pacote de schemas publicado (pasta ou .zip) na pasta \"Schemas\"."),
                                     QStringLiteral("PACOTE"));
    const QCommandLineOption certificate(
        QStringLiteral("certificate"),
        QStringLiteral("Instala o certificado do contribuinte (PKCS#12); a senha é a da instalação ou a da variável "
                       "PDV_SETUP_CERTIFICATE_PASSWORD."),
        QStringLiteral("ARQUIVO"));
    const QCommandLineOption sefaz(QStringLiteral("sefaz"),
                                   QStringLiteral("Endereço https dos serviços da SEFAZ em lugar da tabela (homologação local)."),
                                   QStringLiteral("URL"));
    const QCommandLineOption sefazCa(QStringLiteral("sefaz-ca"),
                                     QStringLiteral("Certificado raiz (PEM) em que se confia para o endereço da SEFAZ."),
                                     QStringLiteral("ARQUIVO"));
    const QCommandLineOption postalDatabase(
        QStringLiteral("postal-database"),
        QStringLiteral("Banco de dados de CEP (caminho do arquivo, ou servidor:caminho): criado quando não existe e "
                       "gravado no sistema.ini."),
        QStringLiteral("NOME"));
    const QCommandLineOption postalFile(
        QStringLiteral("postal-file"),
        QStringLiteral("Carrega no banco de CEP um arquivo de CEP (texto UTF-8 separado por tabulações; substitui o "
                       "conteúdo)."),
        QStringLiteral("ARQUIVO"));
    parser.addOptions({help, database, programFolder, demo, pageSize, schemas, certificate, sefaz, sefazCa,
                       postalDatabase, postalFile});

    if (!parser.parse(arguments)) {
        qCWarning(lcSetup).noquote() << "command line refused:" << parser.errorText();
        if (!parser.unknownOptionNames().isEmpty())
            return refused(QStringLiteral("Opção desconhecida: %1").arg(parser.unknownOptionNames().join(QStringLiteral(", "))));
        return refused(QStringLiteral("Parâmetros inválidos na linha de comando."));
    }
    if (parser.isSet(help)) {
        SetupOptionsParsing parsing;
        parsing.helpRequested = true;
        parsing.message = parser.helpText();
        return parsing;
    }
    if (!parser.positionalArguments().isEmpty())
        return refused(QStringLiteral("Parâmetro inesperado: %1").arg(parser.positionalArguments().constFirst()));

    SetupOptions options;
    const auto absolute = [](const QString& path) {
        return path.trimmed().isEmpty() ? QString()
                                        : QDir::cleanPath(QDir(QDir::fromNativeSeparators(path.trimmed())).absolutePath());
    };
    options.schemaPackage = absolute(parser.value(schemas));
    options.certificateFile = absolute(parser.value(certificate));
    options.authorityCaFile = absolute(parser.value(sefazCa));
    options.authorityAddress = parser.value(sefaz).trimmed();
    // The client certificate goes to this address: only TLS, never plain
    // http, and no user or query in it.
    if (!options.authorityAddress.isEmpty()) {
        const QUrl url(options.authorityAddress, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()
            || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
            return refused(QStringLiteral("Endereço da SEFAZ inválido: %1. Use https://servidor[:porta][/caminho].")
                               .arg(options.authorityAddress));
    }
    if (!options.authorityCaFile.isEmpty() && !QFileInfo(options.authorityCaFile).isFile())
        return refused(QStringLiteral("O certificado raiz %1 não foi encontrado.").arg(options.authorityCaFile));
    options.postalFile = absolute(parser.value(postalFile));
    options.postalDatabaseName = parser.value(postalDatabase).trimmed();
    if (!options.postalFile.isEmpty() && options.postalDatabaseName.isEmpty())
        return refused(QStringLiteral("O arquivo de CEP precisa do banco de CEP: --postal-database NOME."));
    {
        ConnectionOptions postal;
        postal.databaseName = options.postalDatabaseName;
        if (!postal.databaseName.isEmpty() && !postal.isRemote())
            options.postalDatabaseName = absolute(options.postalDatabaseName);
    }
    const bool workstationPieces = !options.schemaPackage.isEmpty() || !options.certificateFile.isEmpty()
        || !options.authorityAddress.isEmpty() || !options.authorityCaFile.isEmpty()
        || !options.postalDatabaseName.isEmpty();

    options.databaseName = parser.value(database).trimmed();
    if (options.databaseName.isEmpty() && !workstationPieces)
        return refused(QStringLiteral("Informe o banco de dados com --database NOME."));
    if (options.databaseName.isEmpty() && parser.isSet(demo))
        return refused(QStringLiteral("A loja de demonstração precisa do banco de dados: --database NOME."));
    ConnectionOptions connection;
    connection.databaseName = options.databaseName;
    // The name goes into sistema.ini, which the program reads from another
    // working folder: a file name must be absolute to mean the same file.
    if (!options.databaseName.isEmpty() && !connection.isRemote())
        options.databaseName = QDir::cleanPath(QDir(QDir::fromNativeSeparators(options.databaseName)).absolutePath());

    bool isNumber = false;
    options.pageSize = parser.value(pageSize).toInt(&isNumber);
    if (!isNumber || std::find(std::begin(kPageSizes), std::end(kPageSizes), options.pageSize) == std::end(kPageSizes))
        return refused(QStringLiteral("Tamanho de página inválido: %1. Use 4096, 8192 ou 16384.").arg(parser.value(pageSize)));

    QString folder = parser.isSet(programFolder) ? parser.value(programFolder) : defaultProgramFolder;
    if (folder.trimmed().isEmpty())
        return refused(QStringLiteral("Informe a pasta do programa com --program-folder PASTA."));
    folder = QDir::cleanPath(QDir(QDir::fromNativeSeparators(folder)).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    options.programFolder = folder;
    options.demo = parser.isSet(demo);

    SetupOptionsParsing parsing;
    parsing.options = options;
    return parsing;
}

} // namespace pdv
