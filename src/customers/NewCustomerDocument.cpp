#include "customers/NewCustomerDocument.h"

#include "platform/db/Connection.h"
#include "platform/text/TaxpayerNumbers.h"
#include "platform/text/TextMask.h"

#include <algorithm>

namespace pdv {

const QString NewCustomerDocument::InvalidDocumentMessage = QStringLiteral("Documento inválido. Digite sem pontos e traços.");
const QString NewCustomerDocument::AlreadyRegisteredMessage = QStringLiteral("Este cliente já está cadastrado");
const QString NewCustomerDocument::InvalidCpfMessage = QStringLiteral("CPF Inválido");
const QString NewCustomerDocument::InvalidCnpjMessage = QStringLiteral("CNPJ Inválido");
const QString NewCustomerDocument::CpfMask = QStringLiteral("###.###.###-##");
const QString NewCustomerDocument::CnpjMask = QStringLiteral("##.###.###/####-##");

namespace {

constexpr int kCpfLength = 11;
constexpr int kCnpjLength = 14;

} // namespace

NewCustomerDocument NewCustomerDocument::refused(const QString& message)
{
    NewCustomerDocument result;
    result.m_refusal = message;
    return result;
}

NewCustomerDocument NewCustomerDocument::Check(Connection& connection, const QString& answer)
{
    const QString typed = answer.trimmed().toUpper();
    NewCustomerDocument result;
    if (typed.isEmpty()) {
        result.m_accepted = true;
        return result;
    }
    // Points, dashes and slashes belong to the stored form, never to a
    // number (the new CNPJ adds letters, nothing else): "123.456.789-09" is
    // 14 characters long and would otherwise be judged as a CNPJ.
    const bool bare = std::all_of(typed.cbegin(), typed.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
    if (!bare || (typed.size() != kCpfLength && typed.size() != kCnpjLength))
        return refused(InvalidDocumentMessage);

    const bool company = typed.size() == kCnpjLength;
    result.m_kind = company ? Kind::Cnpj : Kind::Cpf;
    result.m_formatted = ApplyMask(typed, company ? CnpjMask : CpfMask);

    bool failed = false;
    if (registered(connection, result.field(), result.m_formatted, typed, &failed))
        return refused(AlreadyRegisteredMessage);
    if (failed)
        return refused(QString());
    const bool valid = company ? IsValidCnpj(result.m_formatted) : IsValidCpf(result.m_formatted);
    if (!valid)
        return refused(company ? InvalidCnpjMessage : InvalidCpfMessage);
    result.m_accepted = true;
    return result;
}

bool NewCustomerDocument::registered(Connection& connection, const QString& field, const QString& formatted,
                                     const QString& bare, bool* failed)
{
    // The whole table, not the customers listed on screen: a filtered list
    // must not let the same person be registered twice. Rows received from
    // other programs may hold the number without its punctuation.
    const auto count = connection.selectValue(
        QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES WHERE %1 = ? OR %1 = ?").arg(field), {formatted, bare});
    if (!count) {
        *failed = true;
        return false;
    }
    return count->toInt() > 0;
}

QString NewCustomerDocument::field() const
{
    switch (m_kind) {
    case Kind::Cpf: return QStringLiteral("TX_CPF");
    case Kind::Cnpj: return QStringLiteral("TX_CNPJ");
    case Kind::None: break;
    }
    return {};
}

QString NewCustomerDocument::customerType() const
{
    switch (m_kind) {
    case Kind::Cpf: return QStringLiteral("F");
    case Kind::Cnpj: return QStringLiteral("J");
    case Kind::None: break;
    }
    return {};
}

} // namespace pdv
