#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoryTable.h"

#include <QDate>
#include <QVariant>
#include <optional>

namespace pdv {

class Connection;

// The commissions of one referral partner ("Relatório de Comissões por
// Indicação"): the sales of the customers the partner brought, in a date
// range, each with the partner's PR_COMISSAO and the commission due.
//
// Only issued sales ("E") earn commission: a cancelled sale ("X") or a
// voided number ("I") was never paid, and a waiting one ("A") is not
// finished yet; it is listed once it is issued.
class ReferralCommissionReport {
public:
    struct Filter {
        QVariant partner; // ID_INDICACAO
        QDate start;
        QDate end;               // inclusive
        QVariant costCentre;     // null: every point of sale
        QString pointOfSaleName; // shown when costCentre is set
    };

    // One row per sale: CD_VENDA, DT_VENDA, TX_CLIENTE, VL_TOTAL,
    // PR_COMISSAO, VL_COMISSAO (VL_TOTAL x PR_COMISSAO / 100, exact to four
    // places), and the header's TX_EMPRESA and TX_SUBTITULO. nullopt when
    // the read failed (error shown).
    static std::optional<ReportMemoryTable> Rows(Connection& connection, const Filter& filter, const QString& company);
    // "Indicação: " + name + " - Período: " + start + " a " + end + two
    // blanks + ("Ponto de Venda: " + name when one is chosen).
    static QString Subtitle(const Filter& filter, const QString& partnerName);
    static ReportLayout Layout();
    static const QString TemplateName; // "Comissões por Indicação"
};

} // namespace pdv
