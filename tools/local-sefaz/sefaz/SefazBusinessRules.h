#pragma once

#include "sefaz/SefazAuthority.h"

#include "platform/nfe/NfeWebServiceXml.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pdv::test {

// One business rule of the authorisation service: the answer it gives and
// where the taxpayer's manual (MOC, Anexo I "Leiaute e Regras de
// Validação") or a technical note states it.
struct SefazRule {
    int code = 0;
    QString text;    // xMotivo as the authorities send it (no accents)
    QString source;  // manual field id or technical note
};

// The rules of the taxpayer's manual and the technical notes in force that
// an NFC-e built at a shop counter can break, applied to a note whose schema
// and signature already passed: the key's check digit, series range, emission type and its
// contingency entry, the dhEmi window against the authority's own clock,
// the key's numeric code, the issuer's and the recipient's CNPJ check
// digits (the same routines the program uses), CFOP against idDest, the consumer fields of an
// NFC-e, the homologation description, each total against its lines and
// the vNF formula, the tax reform's rates of the year and its totals
// against the lines (NT 2025.002-RTC), payments against vNF and the change,
// and the technical
// responsible of the states that require it. Duplicate keys and numbers are
// the authority's bookkeeping (SefazAuthority), checked after these.
class SefazBusinessRules {
public:
    // Every rule, each with its real code, text and source.
    static const QList<SefazRule>& table();
    // The rule answering `code`; an empty rule for a code not in the table.
    static SefazRule rule(int code);

    // The first rule `note` (an NFe element) breaks, as the authority's
    // answer; nullopt when it breaks none. `received` is the authority's
    // clock at reception.
    std::optional<SefazOutcome> firstBroken(const NfeWebServiceXml::Element& note, const QDateTime& received) const;

    // The states (IBGE codes, "33") whose notes of layout 4.00 must carry
    // infRespTec. Every state by default.
    void setStatesRequiringTechnicalResponsible(const QSet<QString>& stateCodes);

private:
    QSet<QString> m_technicalResponsibleStates;
    bool m_allStatesRequireTechnicalResponsible = true;
};

} // namespace pdv::test
