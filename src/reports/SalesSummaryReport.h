#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoryTable.h"

#include <QDate>
#include <QVariant>
#include <optional>

namespace pdv {

class Connection;

// The sales summary of a point of sale ("Resumo Diário de Vendas"): its
// sales of a date range with optional filters, read with bound values.
class SalesSummaryReport {
public:
    enum class Kind { All, Counter, Fiscal };                 // "Todos", "Balcão", "Cupom"
    enum class Situation { All, Waiting, Cancelled, Issued }; // "Todos", "Aguardando", "Cancelada", "Emitida"
    enum class Order { Code, Value };                         // "Código", "Valor"

    struct Filter {
        QVariant costCentre; // ID_CENTROCUSTO of the point of sale
        QDate start;
        QDate end;             // inclusive
        QVariant paymentForm;  // null: every form
        QVariant salesperson;  // null: everyone
        Kind kind = Kind::All;
        Situation situation = Situation::Issued;
        Order order = Order::Code;
    };

    // One row per sale: CD_VENDA, DT_VENDA, TX_TIPO ("Balcão", "Cupom"),
    // TX_FORMA, TX_VENDEDOR, VL_TOTAL, and the header's TX_EMPRESA,
    // TX_PERIODO and TX_SITUACAO. nullopt when the read failed (error shown).
    static std::optional<ReportMemoryTable> Rows(Connection& connection, const Filter& filter, const QString& company);
    // "(Aguardando)", "(Canceladas)", "(Emitidas)" or empty for "Todos".
    static QString SituationTitle(Situation situation);
    static ReportLayout Layout();
    static const QString TemplateName; // "Resumo de  Vendas - PDV"
};

} // namespace pdv
