/*
 * Turns a choice of customers into a select on the shared list and reopens it. Select() handles
 * typed text and hands birthdays to their own parser; the other choices are fixed conditions. They
 * all end in reload(), which puts the statement together, binds the values and opens the dataset.
 * Text that cannot be used is answered before reload(), so the list is then left untouched.
 */
#include "customers/CustomerSelection.h"

#include "platform/db/Dataset.h"
#include "platform/text/TextRoutines.h"

#include <QVariantMap>

namespace pdv {

const QString CustomerSelection::EmptyTextMessage = QStringLiteral("Digite o que deseja pesquisar");

namespace {

const QString kByName = QStringLiteral("TX_NOME");

// The day and month of a birthday text, each a number in its range; 0 when
// the text has no such part or it is not one.
int number(const QString& text, int highest)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // toInt() also accepts a sign, as in "+5"; the digits test turns such text away.
    const bool digits = !text.isEmpty() && DigitsOnly(text) == text;
    // With a highest value of 12, "12" gives 12, while "13" and "00" give 0.
    return ok && digits && n >= 1 && n <= highest ? n : 0;
}

} // namespace

QString CustomerSelection::Prompt(Option option)
{
    switch (option) {
    case Option::Nome: return QStringLiteral("Digite inteiro ou em parte o nome e sobrenome do cliente:");
    case Option::Codigo: return QStringLiteral("Digite o código do cliente:");
    case Option::Cpf: return QStringLiteral("Digite inteiro ou em parte o CPF do cliente:");
    case Option::Cnpj: return QStringLiteral("Digite inteiro ou em parte o CNPJ do cliente:");
    case Option::Cidade: return QStringLiteral("Digite a cidade do cliente:");
    case Option::Aniversariantes:
        return QStringLiteral("Digite o dia e o mês (dd/mm) ou somente o mês (mm) de aniversário dos clientes:");
    }
    return {};
}

QString CustomerSelection::Mask(Option option)
{
    switch (option) {
    case Option::Cpf: return QStringLiteral("###.###.###-##");
    case Option::Cnpj: return QStringLiteral("##.###.###/####-##");
    default: return {};
    }
}

// The result is pasted into the SQL as a column name, both in the condition and in the order, so
// it has to stay a fixed name from this list.
QString CustomerSelection::Field(Option option)
{
    switch (option) {
    case Option::Nome: return kByName;
    case Option::Codigo: return QStringLiteral("CD_CLIENTE");
    case Option::Cpf: return QStringLiteral("TX_CPF");
    case Option::Cnpj: return QStringLiteral("TX_CNPJ");
    case Option::Cidade: return QStringLiteral("TX_CIDADE");
    case Option::Aniversariantes: return QStringLiteral("DT_NASCIMENTO");
    }
    return kByName;
}

CustomerSelection::Outcome CustomerSelection::Select(Option option, const QString& text)
{
    if (text.isEmpty())
        return Outcome::Empty;
    if (option == Option::Aniversariantes)
        return birthdays(text);
    // "maria silva" becomes "maria%silva" and is searched as "%maria%silva%", which also finds
    // names with other words in between.
    QString pattern = ReplaceChar(text, QLatin1Char(' '), QLatin1Char('%'));
    if (option == Option::Codigo) {
        bool ok = false;
        // Going through a number drops typed leading zeros before the padding, so "42" and "0042"
        // search for the same code.
        const qint64 code = text.trimmed().toLongLong(&ok);
        pattern = ZeroPad(ok ? code : 0, 5);
    }
    const QString field = Field(option);
    const bool ok = reload(field + QStringLiteral(" LIKE :TEXTO"), field,
                           {{QStringLiteral("TEXTO"), QStringLiteral("%") + pattern + QStringLiteral("%")}});
    return ok ? Outcome::Reloaded : Outcome::Failed;
}

CustomerSelection::Outcome CustomerSelection::birthdays(const QString& text)
{
    // The length alone tells the two forms apart: two characters are a month, five are a day and a
    // month. "07" selects everyone born in July.
    if (text.size() == 2) {
        const int month = number(text, 12);
        if (month == 0)
            return Outcome::Kept;
        return reload(QStringLiteral("EXTRACT(MONTH FROM DT_NASCIMENTO) = :MES"), QStringLiteral("DT_NASCIMENTO"),
                      {{QStringLiteral("MES"), month}})
                   ? Outcome::Reloaded
                   : Outcome::Failed;
    }
    if (text.size() == 5) {
        // In "15/08" the day is taken from positions 0 and 1 and the month from 3 and 4; the
        // character between them is not examined.
        const int day = number(text.left(2), 31);
        const int month = number(text.mid(3, 2), 12);
        // Day and month are checked separately, so "31/02" passes and simply matches nobody.
        if (day == 0 || month == 0)
            return Outcome::Kept;
        return reload(QStringLiteral("EXTRACT(DAY FROM DT_NASCIMENTO) = :DIA AND EXTRACT(MONTH FROM DT_NASCIMENTO) = :MES"),
                      QStringLiteral("DT_NASCIMENTO"), {{QStringLiteral("DIA"), day}, {QStringLiteral("MES"), month}})
                   ? Outcome::Reloaded
                   : Outcome::Failed;
    }
    // Other lengths, such as "7" or "15/8", leave the list as it was.
    return Outcome::Kept;
}

bool CustomerSelection::Opening()
{
    return reload(QStringLiteral("TP_SITUACAO IN ('A', 'B')"), kByName);
}

bool CustomerSelection::Active()
{
    return reload(QStringLiteral("TP_SITUACAO = 'A'"), kByName);
}

bool CustomerSelection::Everyone()
{
    // An empty condition leaves out the WHERE clause, so customers of every situation are listed.
    return reload(QString(), kByName);
}

bool CustomerSelection::OfCostCentre(int costCentre)
{
    return reload(QStringLiteral("ID_CENTROCUSTO = :CENTROCUSTO"), kByName, {{QStringLiteral("CENTROCUSTO"), costCentre}});
}

bool CustomerSelection::Only(int customerId)
{
    return reload(QStringLiteral("ID_CLIENTE = :CLIENTE"), kByName, {{QStringLiteral("CLIENTE"), customerId}});
}

// The condition and the order go into the statement as they are and must be fixed text; values
// belong in `params`, keyed by the parameter's name without the colon.
bool CustomerSelection::reload(const QString& where, const QString& order, const QVariantMap& params)
{
    QString sql = QStringLiteral("SELECT * FROM CTR_CLIENTES");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + order;
    // The old select is closed before it is replaced, and the parameters are set after the new
    // text that names them. Because of the close, a failed open does not bring the previous rows
    // back.
    m_customers.close();
    m_customers.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        m_customers.setParam(it.key(), it.value());
    return m_customers.open();
}

} // namespace pdv
