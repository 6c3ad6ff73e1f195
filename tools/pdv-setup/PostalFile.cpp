#include "PostalFile.h"

#include "platform/text/Win1252.h"

#include <QStringDecoder>

#include <array>

namespace pdv {

namespace {

enum class Kind { Integer, Text, PostalCode };

struct Column {
    const char* name;
    Kind kind;
    int width; // characters of a text column
};

struct Table {
    const char* name;
    std::vector<Column> columns;
};

// The columns of db/schema/postal.sql, in the file's order.
const std::array<Table, 5>& Tables()
{
    static const std::array<Table, 5> tables{{
        {"CADESTADO",
         {{"SIGLA", Kind::Text, 2}, {"CODESTADO", Kind::Integer, 0}, {"NOMEESTADO", Kind::Text, 20},
          {"CODPAIS", Kind::Integer, 0}}},
        {"CADCIDADE",
         {{"NOMECIDADE", Kind::Text, 60}, {"CODCIDADE", Kind::Integer, 0}, {"CODESTADO", Kind::Integer, 0},
          {"CEPLOCAL", Kind::Text, 20}}},
        {"CADBAIRRO", {{"NOMEBAIRRO", Kind::Text, 60}, {"CODBAIRRO", Kind::Integer, 0}, {"CODCIDADE", Kind::Integer, 0}}},
        {"CADTIPOSLOG", {{"CODTIPOLOG", Kind::Integer, 0}, {"ABREVTIPOLOG", Kind::Text, 20}}},
        {"CADLOGRADOURO",
         {{"CODLOG", Kind::Integer, 0}, {"CODCIDADE", Kind::Integer, 0}, {"NOMELOG", Kind::Text, 60},
          {"CODBAIRROINI", Kind::Integer, 0}, {"CODBAIRROFIM", Kind::Integer, 0}, {"COMPLEMENTO", Kind::Text, 30},
          {"CODTIPOLOG", Kind::Integer, 0}, {"CEP", Kind::PostalCode, 20}}},
    }};
    return tables;
}

const Table* findTable(const QString& name)
{
    for (const Table& t : Tables()) {
        if (name == QLatin1String(t.name))
            return &t;
    }
    return nullptr;
}

bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The value of one field, or an error text.
QVariant fieldValue(const Column& column, const QString& field, QString& error)
{
    if (field.isEmpty())
        return QVariant();
    switch (column.kind) {
    case Kind::Integer: {
        bool ok = false;
        const int value = field.toInt(&ok);
        if (!ok)
            error = QStringLiteral("%1 deve ser um número inteiro (\"%2\")").arg(QLatin1String(column.name), field);
        return value;
    }
    case Kind::PostalCode:
        if (field.size() != 8 || !allDigits(field))
            error = QStringLiteral("%1 deve ter 8 dígitos, sem traço (\"%2\")").arg(QLatin1String(column.name), field);
        return field;
    case Kind::Text:
        if (field.size() > column.width)
            error = QStringLiteral("%1 tem mais de %2 caracteres").arg(QLatin1String(column.name)).arg(column.width);
        else if (!Win1252::canEncode(field))
            error = QStringLiteral("%1 tem caracteres que o banco de dados não guarda").arg(QLatin1String(column.name));
        return field;
    }
    return QVariant();
}

} // namespace

QStringList PostalFile::tables()
{
    QStringList names;
    for (const Table& t : Tables())
        names << QLatin1String(t.name);
    return names;
}

QStringList PostalFile::columns(const QString& table)
{
    QStringList names;
    if (const Table* t = findTable(table)) {
        for (const Column& c : t->columns)
            names << QLatin1String(c.name);
    }
    return names;
}

std::optional<QList<PostalFile::Row>> PostalFile::parse(const QByteArray& bytes, QString& error)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        error = QStringLiteral("o arquivo não está em UTF-8");
        return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<Row> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto refuse = [&](const QString& why) {
            error = QStringLiteral("linha %1: %2").arg(i + 1).arg(why);
            return std::nullopt;
        };
        const QStringList fields = line.split(QLatin1Char('\t'));
        const Table* table = findTable(fields.constFirst());
        if (!table)
            return refuse(QStringLiteral("tabela desconhecida \"%1\"").arg(fields.constFirst()));
        if (fields.size() - 1 != static_cast<int>(table->columns.size()))
            return refuse(QStringLiteral("%1 pede %2 campos, a linha tem %3")
                              .arg(QLatin1String(table->name))
                              .arg(table->columns.size())
                              .arg(fields.size() - 1));
        Row row;
        row.table = QLatin1String(table->name);
        for (size_t c = 0; c < table->columns.size(); ++c) {
            QString why;
            row.values << fieldValue(table->columns[c], fields[static_cast<int>(c) + 1], why);
            if (!why.isEmpty())
                return refuse(why);
        }
        rows << row;
    }
    return rows;
}

} // namespace pdv
