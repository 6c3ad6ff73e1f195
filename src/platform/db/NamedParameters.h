#pragma once

#include <QString>
#include <QStringList>

namespace pdv {

// A statement written with named parameters (":ID_VENDA") turned into the
// engine's positional form ("?"). Quoted texts, quoted names and comments
// are left alone, so ":" inside a literal never becomes a parameter.
struct NamedParameters {
    QString sql;       // the statement with "?" in place of each name
    QStringList names; // the names in order of appearance, upper-cased; a name may repeat

    static NamedParameters parse(const QString& statement);
};

} // namespace pdv
