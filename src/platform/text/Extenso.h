#pragma once

#include <QString>

namespace pdv {

// An amount in Brazilian Portuguese words (valor por extenso) for receipts
// and promissory notes: "123,45" -> "cento e vinte e três Reais e quarenta e
// cinco centavos".
//
// The amount is text with decimal digits and at most one decimal comma, no
// thousands separators; callers format it with two decimals first. The
// wording keeps the forms the printed documents have always had, which the
// head office's copies match:
// - every word carries a trailing blank, so a result that ends with the
//   currency name ends with one blank ("um Real ");
// - thousands are "um mil", "um mil cem", "um mil e vinte e cinco";
// - there is no word for millions: from seven integer digits on, the
//   digits themselves stand, glued to the currency name
//   ("1234567,89Reais e oitenta e nove centavos");
// - zero ("0,00") gives the empty text.
//
// Setting any property recomputes extenso() from the current number.
class TExtenso {
public:
    TExtenso();

    const QString& numero() const { return m_numero; }
    // Normalises the decimals (none: ",00"; one: a "0" appended; more than
    // two: cut to two, not rounded) and writes extenso(). A text with no
    // digit before the comma or with any character other than digits and one
    // comma is a conversion error: false, and numero() and extenso() keep
    // their previous values.
    bool setNumero(const QString& numero);

    const QString& moeda() const { return m_moeda; }
    void setMoeda(const QString& moeda);
    const QString& pluralMoeda() const { return m_pluralMoeda; }
    void setPluralMoeda(const QString& pluralMoeda);
    const QString& fracao() const { return m_fracao; }
    void setFracao(const QString& fracao);
    const QString& pluralFracao() const { return m_pluralFracao; }
    void setPluralFracao(const QString& pluralFracao);

    const QString& extenso() const { return m_extenso; }

private:
    void recompute();

    QString m_numero;
    QString m_moeda;
    QString m_pluralMoeda;
    QString m_fracao;
    QString m_pluralFracao;
    QString m_extenso;
};

} // namespace pdv
