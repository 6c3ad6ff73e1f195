/*
 * Reads the sales of one cost centre and date range into memory rows and builds the printed page
 * that shows them. Rows turns the filter into a parameterised query, then copies the result into a
 * table that also carries the header texts. Layout names those columns in square brackets, so a
 * column renamed in one method must be renamed in the other. The two share no state and can be
 * called in either order; SituationTitle supplies the header's situation text.
 */
#include "SalesSummaryReport.h"

#include "ReportLayoutParts.h"

#include "platform/db/Connection.h"
#include "platform/text/DateText.h"

namespace pdv {

// The two spaces after "de" belong to the name: it becomes the layout's name, by which a saved
// layout is found, so tidying it would detach the report from its stored row.
const QString SalesSummaryReport::TemplateName = QStringLiteral("Resumo de  Vendas - PDV");

QString SalesSummaryReport::SituationTitle(Situation situation)
{
    switch (situation) {
    case Situation::Waiting:
        return QStringLiteral("(Aguardando)");
    case Situation::Cancelled:
        return QStringLiteral("(Canceladas)");
    case Situation::Issued:
        return QStringLiteral("(Emitidas)");
    case Situation::All:
        break;
    }
    return {};
}

std::optional<ReportMemoryTable> SalesSummaryReport::Rows(Connection& connection, const Filter& filter,
                                                          const QString& company)
{
    // DT_VENDA keeps a time of day: the range ends before the next day.
    QString sql = QStringLiteral(
        "SELECT V.CD_VENDA, V.DT_VENDA, V.TP_VENDA, V.VL_TOTAL, F.TX_DESCRICAO AS TX_FORMA, S.TX_NOME AS TX_VENDEDOR "
        "FROM STR_VENDAS V LEFT JOIN STR_VENDEDORES S ON S.ID_VENDEDOR = V.ID_VENDEDOR "
        "LEFT JOIN CTR_FORMASRECEBIMENTO F ON F.ID_FORMARECEBIMENTO = V.ID_FORMARECEBIMENTO "
        "WHERE V.ID_CENTROCUSTO = ? AND V.DT_VENDA >= ? AND V.DT_VENDA < ?");
    // Bound in the order of the question marks; each optional condition below appends its text and
    // its value together to keep the two in step. For 1 to 31 March the bounds are 1 March 00:00
    // and 1 April 00:00, so a sale at 23:59 on the 31st is included.
    QVariantList values{filter.costCentre, filter.start.startOfDay(), filter.end.addDays(1).startOfDay()};
    if (!filter.paymentForm.isNull()) {
        sql += QStringLiteral(" AND V.ID_FORMARECEBIMENTO = ?");
        values << filter.paymentForm;
    }
    if (!filter.salesperson.isNull()) {
        sql += QStringLiteral(" AND V.ID_VENDEDOR = ?");
        values << filter.salesperson;
    }
    if (filter.kind != Kind::All) {
        sql += QStringLiteral(" AND V.TP_VENDA = ?");
        values << (filter.kind == Kind::Counter ? QStringLiteral("B") : QStringLiteral("C"));
    }
    // All is excluded by the test, so the last branch, E, can stand for Issued alone.
    if (filter.situation != Situation::All) {
        sql += QStringLiteral(" AND V.TP_SITUACAO = ?");
        values << (filter.situation == Situation::Waiting     ? QStringLiteral("A")
                   : filter.situation == Situation::Cancelled ? QStringLiteral("X")
                                                              : QStringLiteral("E"));
    }
    // ORDER BY has to follow the last condition, so it is added here. Sales of equal value have no
    // second sort key and come in whatever order the database gives.
    sql += filter.order == Order::Code ? QStringLiteral(" ORDER BY V.CD_VENDA") : QStringLiteral(" ORDER BY V.VL_TOTAL");
    const auto sales = connection.select(sql, values);
    if (!sales)
        return std::nullopt;

    ReportMemoryTable rows({QStringLiteral("CD_VENDA"), QStringLiteral("DT_VENDA"), QStringLiteral("TX_TIPO"),
                            QStringLiteral("TX_FORMA"), QStringLiteral("TX_VENDEDOR"), QStringLiteral("VL_TOTAL"),
                            QStringLiteral("TX_EMPRESA"), QStringLiteral("TX_PERIODO"), QStringLiteral("TX_SITUACAO")});
    // Company, period and situation are repeated in each row because the page header takes its
    // texts from row fields.
    const QString period = FormatDate(filter.start) + QStringLiteral(" - ") + FormatDate(filter.end);
    for (int row = 0; row < sales->rows.size(); ++row) {
        const QString kind = sales->value(row, QStringLiteral("TP_VENDA")).toString();
        // The cells must follow the column order given to the constructor above. A TP_VENDA other
        // than B or C gives an empty type.
        rows.appendRow({sales->value(row, QStringLiteral("CD_VENDA")), sales->value(row, QStringLiteral("DT_VENDA")),
                        kind == QLatin1String("B")   ? QStringLiteral("Balcão")
                        : kind == QLatin1String("C") ? QStringLiteral("Cupom")
                                                     : QString(),
                        sales->value(row, QStringLiteral("TX_FORMA")), sales->value(row, QStringLiteral("TX_VENDEDOR")),
                        sales->value(row, QStringLiteral("VL_TOTAL")), company, period,
                        SituationTitle(filter.situation)});
    }
    // The header shows the company, period and situation without any sale.
    if (rows.rowCount() == 0)
        rows.appendRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), company, period,
                        SituationTitle(filter.situation)});
    return rows;
}

ReportLayout SalesSummaryReport::Layout()
{
    using namespace ReportLayoutParts;
    constexpr auto Right = ReportElement::Alignment::Right;
    ReportLayout layout;
    layout.name = TemplateName;
    // The lines, centred titles and footer follow the page's printable width, while the columns
    // sit at fixed millimetres and end at 160 + 30 = 190.
    const double width = printableWidth(layout);
    // The captions end at 28 + 5 = 33 mm and the rule is at 33.5, just inside the band.
    layout.pageHeader.heightMm = 34;
    layout.pageHeader.elements = {
        text(QStringLiteral("Sistema Orvalis"), QRectF(0, 0, width, 4), 7),
        text(QStringLiteral("Resumo Diário de Vendas"), QRectF(0, 4, width, 7), 14, true, ReportElement::Alignment::Center),
        text(QStringLiteral("[TX_EMPRESA]"), QRectF(0, 12, width, 5), 10, true, ReportElement::Alignment::Center),
        text(QStringLiteral("[TX_PERIODO]"), QRectF(0, 18, width, 5), 9, false, ReportElement::Alignment::Center),
        text(QStringLiteral("[TX_SITUACAO]"), QRectF(0, 23, width, 4), 9, false, ReportElement::Alignment::Center),
        text(QStringLiteral("Código"), QRectF(0, 28, 22, 5), 8, true),
        text(QStringLiteral("Data"), QRectF(23, 28, 22, 5), 8, true),
        text(QStringLiteral("Tipo"), QRectF(46, 28, 16, 5), 8, true),
        text(QStringLiteral("Forma de Recebimento"), QRectF(63, 28, 50, 5), 8, true),
        text(QStringLiteral("Vendedor"), QRectF(114, 28, 46, 5), 8, true),
        text(QStringLiteral("Valor"), QRectF(160, 28, 30, 5), 8, true, Right),
        line(33.5, width),
    };
    layout.detail.heightMm = 5;
    // Each field repeats the x and width of its caption in the page header; moving one means
    // moving both.
    layout.detail.elements = {
        text(QStringLiteral("[CD_VENDA]"), QRectF(0, 0, 22, 5)),
        text(QStringLiteral("[DT_VENDA]"), QRectF(23, 0, 22, 5), 9, false, ReportElement::Alignment::Left,
             QStringLiteral("dd/MM/yyyy")),
        text(QStringLiteral("[TX_TIPO]"), QRectF(46, 0, 16, 5)),
        text(QStringLiteral("[TX_FORMA]"), QRectF(63, 0, 50, 5)),
        text(QStringLiteral("[TX_VENDEDOR]"), QRectF(114, 0, 46, 5)),
        text(QStringLiteral("[VL_TOTAL]"), QRectF(160, 0, 30, 5), 9, false, Right, QStringLiteral("$#,0.00;($#,0.00);#")),
    };
    layout.summary.heightMm = 8;
    layout.summary.elements = {
        line(0.5, width),
        text(QStringLiteral("Valor Total"), QRectF(110, 1.5, 40, 5), 9, true),
        text(QStringLiteral("[SUM(VL_TOTAL)]"), QRectF(150, 1.5, 40, 5), 9, true, Right, QStringLiteral("$#,0.00;-$#,0.00")),
    };
    layout.pageFooter = pageFooter(width);
    return layout;
}

} // namespace pdv
