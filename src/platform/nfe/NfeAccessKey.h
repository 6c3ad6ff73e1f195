#pragma once

#include <QString>

#include <optional>

namespace pdv {

// The parts of an access key, in key order.
struct NfeAccessKeyFields {
    int cUF = 0;           // IBGE state code, 11..53
    int year = 0;          // issue year (2000..2099; the key keeps two digits)
    int month = 0;         // issue month, 1..12
    QString CNPJ;          // the issuer's 14 characters, [0-9A-Z]{12}[0-9]{2} (a CPF: 000 + CPF)
    int mod = 65;
    int serie = 0;         // 0..999
    int nNF = 0;           // 1..999999999
    int tpEmis = 1;        // 1..9
    int cNF = 0;           // 0..99999999

    friend bool operator==(const NfeAccessKeyFields&, const NfeAccessKeyFields&) = default;
};

// The 44-character access key of an NF-e/NFC-e:
//   cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1)
// All digits but the first twelve characters of an alphanumeric CNPJ.
// cDV is the modulo 11 check digit of the other 43 characters, by the one
// rule of Modulo11CheckDigit (weights 2..9 from the right, ASCII - 48).
//
// The emission type is part of the key: a note issued normally and the same
// note issued in contingency have different keys. A note already issued
// offline keeps the key it was printed with when it is later transmitted;
// building the key anew for a later attempt is the caller's decision, taken
// only while nothing was printed or sent with the old one.
class NfeAccessKey {
public:
    // nullopt, with the reason in `error` (Portuguese, for the operator),
    // when a field does not fit its width or range.
    static std::optional<NfeAccessKey> build(const NfeAccessKeyFields& fields, QString* error = nullptr);
    // A key as text: exactly 44 characters of the form above whose last is the right check digit
    // and whose parts are in range (a state code, a month).
    static std::optional<NfeAccessKey> parse(const QString& text);
    // The check digit of the first 43 characters of a key; -1 when
    // `digits43` does not have their form.
    static int checkDigit(const QString& digits43);

    const QString& text() const { return m_text; }
    const NfeAccessKeyFields& fields() const { return m_fields; }
    int cDV() const { return m_text.back().unicode() - u'0'; }
    // "NFe" + key: the Id of infNFe.
    QString documentId() const { return QStringLiteral("NFe") + m_text; }

    // The same note under another emission type: tpEmis and the check
    // digit change, nothing else. nullopt for a type outside 1..9.
    std::optional<NfeAccessKey> withEmissionType(int tpEmis) const;

    friend bool operator==(const NfeAccessKey& a, const NfeAccessKey& b) { return a.m_text == b.m_text; }

private:
    NfeAccessKey(NfeAccessKeyFields fields, QString text)
        : m_fields(std::move(fields)), m_text(std::move(text)) {}

    NfeAccessKeyFields m_fields;
    QString m_text;
};

} // namespace pdv
