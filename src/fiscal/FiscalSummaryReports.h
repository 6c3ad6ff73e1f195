#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoryTable.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <optional>

namespace pdv {

class Connection;

// The two reports of the monthly fiscal summary, read with bound values.
//
// "Relatório Fiscal Resumido": one row per day of the range that has an
// issued sale (TP_SITUACAO "E"): DT_VENDA, VL_CARTAO (receivables of every
// origin issued that day in a card payment form) and VL_NFCE (that day's
// issued sales with a protocol).
// "Relatório Fiscal Detalhado": the sales of the range with a protocol and
// their XML filed (TP_NFE_XML "S"), by DT_VENDA and CD_NFCE: CD_NFCE,
// TX_FORMA, VL_TOTAL, DT_VENDA, TP_NFE_XML.
// Both rows carry the header's TX_EMPRESA, TX_TITULO and TX_PONTOVENDA.
class FiscalSummaryReports {
public:
    struct Header {
        QString company;       // SIS_EMPRESA.TX_NOME
        QString pointOfSale;   // STR_PONTOSVENDA.TX_NOME
        QDate start;
        QDate end;
    };

    // `paymentCodes`: the workstation's NFC-e payment codes by form
    // (section "NFCePagamentos"); a form is a card form when its code, its
    // own or the workstation's, is 03 (credit) or 04 (debit). nullopt when a
    // read failed (the error handler told the user).
    static std::optional<ReportMemoryTable> SummaryRows(Connection& connection, const Header& header,
                                                        const QMap<int, int>& paymentCodes);
    static std::optional<ReportMemoryTable> DetailRows(Connection& connection, const Header& header);

    static ReportLayout SummaryLayout();
    static ReportLayout DetailLayout();

    static const QString SummaryName;  // "Relatório Fiscal Resumido"
    static const QString DetailName;   // "Relatório Fiscal Detalhado"
};

} // namespace pdv
