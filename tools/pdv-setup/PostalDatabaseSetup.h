#pragma once

#include "SetupOptions.h"
#include "SetupStatus.h"

class QTextStream;

namespace pdv {

class Connection;

// The workstation's postal-code database: created with the postal tables
// when it does not exist (or exists empty), loaded from a postal file when
// one is given (see PostalFile), and named in the program's "sistema.ini"
// ("Cep" of "Dados") so that the point of sale finds it.
//
// A load replaces the whole postal base in one transaction: a file that is
// malformed anywhere is refused with the line at fault before anything is
// written, and a failure while writing rolls back, so the database keeps
// what it held. The setting is written only after the database is ready.
class PostalDatabaseSetup {
public:
    PostalDatabaseSetup(SetupOptions options, QTextStream& out);

    SetupStatus run();

    // Replaces the five tables' rows with those of `bytes` (a postal file);
    // `rows` receives how many were loaded.
    static SetupStatus load(Connection& connection, const QByteArray& bytes, int& rows);

private:
    SetupOptions m_options;
    QTextStream& m_out;
};

} // namespace pdv
