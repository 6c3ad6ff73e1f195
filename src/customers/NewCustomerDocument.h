#pragma once

#include <QString>

namespace pdv {

class Connection;

// The CPF or CNPJ typed at "Novo" ("Digite sem pontos e traços o CNPJ ou
// CPF"), checked before a customer is appended:
//   empty            a customer with nothing preset;
//   not 11 or 14 letters or digits
//                    "Documento inválido. Digite sem pontos e traços.";
//   14 characters    laid into "##.###.###/####-##"; refused with "Este
//                    cliente já está cadastrado" when any customer of the
//                    table (listed or not) has it, with "CNPJ Inválido" when
//                    its check digits fail;
//   11 characters    the same with "###.###.###-##" and "CPF Inválido".
// The answer is upper-cased, never cut to digits: the CNPJ routines decide
// what characters a number may hold.
class NewCustomerDocument {
public:
    enum class Kind { None, Cpf, Cnpj };

    static const QString InvalidDocumentMessage;
    static const QString AlreadyRegisteredMessage;
    static const QString InvalidCpfMessage;
    static const QString InvalidCnpjMessage;
    static const QString CpfMask;
    static const QString CnpjMask;

    // Checks `answer`; the duplicate test reads the customers table on
    // `connection` with the number bound.
    static NewCustomerDocument Check(Connection& connection, const QString& answer);

    // False: nothing may be appended; refusal() says why (empty when the
    // database could not be read: the error handler has spoken).
    bool accepted() const { return m_accepted; }
    const QString& refusal() const { return m_refusal; }
    Kind kind() const { return m_kind; }
    // TX_CPF or TX_CNPJ; empty for Kind::None.
    QString field() const;
    // The number as stored ("123.456.789-09").
    const QString& formatted() const { return m_formatted; }
    // TP_CLIENTE: "F" for a CPF, "J" for a CNPJ, empty for none.
    QString customerType() const;

private:
    static NewCustomerDocument refused(const QString& message);
    static bool registered(Connection& connection, const QString& field, const QString& formatted,
                           const QString& bare, bool* failed);

    bool m_accepted = false;
    QString m_refusal;
    Kind m_kind = Kind::None;
    QString m_formatted;
};

} // namespace pdv
