#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pdv {

struct SetupOptionsParsing;

// What the installer asked for on the command line. Secrets never come from
// here: any user of the machine can read another process's arguments.
struct SetupOptions {
    // As given: a file path (embedded engine) or "host:path" / "host/port:path".
    QString databaseName;
    // Folder of the pdv program, with a trailing "/": where "sistema.ini" goes.
    QString programFolder;
    bool demo = false;
    // Only used when the database is created.
    int pageSize = 8192;
    // The fiscal pieces (see FiscalWorkstation); empty when not asked for.
    QString schemaPackage;    // a published schema package: folder or .zip
    QString certificateFile;  // the taxpayer's PKCS#12 file
    QString authorityAddress; // https address of the authority's services
    QString authorityCaFile;  // PEM root of that authority
    // The postal-code database (see PostalDatabaseSetup): its name as
    // --database takes it, and a postal file to load into it.
    QString postalDatabaseName;
    QString postalFile;

    // Only the fiscal or postal pieces: no shop database step.
    bool fiscalOnly() const { return databaseName.isEmpty(); }

    // `arguments` as QCoreApplication::arguments() gives them (program
    // first). `defaultProgramFolder` is used without --program-folder.
    static SetupOptionsParsing parse(const QStringList& arguments, const QString& defaultProgramFolder);
};

struct SetupOptionsParsing {
    std::optional<SetupOptions> options; // empty when refused or when only help was asked
    QString message;                     // Portuguese: the refusal, or the help text
    bool helpRequested = false;

    bool ok() const { return options.has_value(); }
};

} // namespace pdv
