#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace pdv {

// A postal file: the whole postal-code base in one UTF-8 text, one row a
// line, fields separated by tabs. The first field names the table, the
// others are its columns in this order:
//
//   CADESTADO      SIGLA  CODESTADO  NOMEESTADO  CODPAIS
//   CADCIDADE      NOMECIDADE  CODCIDADE  CODESTADO  CEPLOCAL
//   CADBAIRRO      NOMEBAIRRO  CODBAIRRO  CODCIDADE
//   CADTIPOSLOG    CODTIPOLOG  ABREVTIPOLOG
//   CADLOGRADOURO  CODLOG  CODCIDADE  NOMELOG  CODBAIRROINI  CODBAIRROFIM  COMPLEMENTO  CODTIPOLOG  CEP
//
// Empty lines and lines starting with "#" are skipped; an empty field is
// stored as null. Codes are whole numbers; texts must fit their columns and
// the database's character set (Windows-1252); a street's CEP is its eight
// digits without separator, as the customer window looks it up.
//
// This is a format of ours, and the demo's sample is written in it: never
// change the order of the columns.
class PostalFile {
public:
    struct Row {
        QString table;
        QVariantList values; // in the column order above
    };

    // The rows of `bytes`, or nothing with `error` naming the first fault
    // and its line ("linha 12: CEP deve ter 8 dígitos"). A file is taken
    // whole or not at all.
    static std::optional<QList<Row>> parse(const QByteArray& bytes, QString& error);

    // The column names of `table`, in file order; empty for an unknown one.
    static QStringList columns(const QString& table);
    static QStringList tables();
};

} // namespace pdv
