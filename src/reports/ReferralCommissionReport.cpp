#include "ReferralCommissionReport.h"

#include "ReportLayoutParts.h"

#include "platform/db/Connection.h"
#include "platform/text/Currency.h"
#include "platform/text/DateText.h"

namespace pdv {

const QString ReferralCommissionReport::TemplateName = QStringLiteral("Comissões por Indicação");

QString ReferralCommissionReport::Subtitle(const Filter& filter, const QString& partnerName)
{
    QString subtitle = QStringLiteral("Indicação: ") + partnerName + QStringLiteral(" - Período: ") +
                       FormatDate(filter.start) + QStringLiteral(" a ") + FormatDate(filter.end) + QStringLiteral("  ");
    if (!filter.costCentre.isNull())
        subtitle += QStringLiteral("Ponto de Venda: ") + filter.pointOfSaleName;
    return subtitle;
}

std::optional<ReportMemoryTable> ReferralCommissionReport::Rows(Connection& connection, const Filter& filter,
                                                                const QString& company)
{
    const auto partner = connection.select(
        QStringLiteral("SELECT TX_NOME FROM STR_INDICACOES WHERE ID_INDICACAO = ?"), {filter.partner});
    if (!partner)
        return std::nullopt;
    const QString partnerName = partner->rows.isEmpty() ? QString() : partner->value(0, QStringLiteral("TX_NOME")).toString();

    QString sql = QStringLiteral(
        "SELECT V.CD_VENDA, V.DT_VENDA, V.VL_TOTAL, C.TX_NOME AS TX_CLIENTE, I.PR_COMISSAO "
        "FROM STR_VENDAS V JOIN CTR_CLIENTES C ON C.ID_CLIENTE = V.ID_CLIENTE "
        "JOIN STR_INDICACOES I ON I.ID_INDICACAO = C.ID_INDICACAO "
        "WHERE C.ID_INDICACAO = ? AND V.DT_VENDA >= ? AND V.DT_VENDA < ? AND V.TP_SITUACAO = 'E'");
    QVariantList values{filter.partner, filter.start.startOfDay(), filter.end.addDays(1).startOfDay()};
    if (!filter.costCentre.isNull()) {
        sql += QStringLiteral(" AND V.ID_CENTROCUSTO = ?");
        values << filter.costCentre;
    }
    sql += QStringLiteral(" ORDER BY V.CD_VENDA");
    const auto sales = connection.select(sql, values);
    if (!sales)
        return std::nullopt;

    ReportMemoryTable rows({QStringLiteral("CD_VENDA"), QStringLiteral("DT_VENDA"), QStringLiteral("TX_CLIENTE"),
                            QStringLiteral("VL_TOTAL"), QStringLiteral("PR_COMISSAO"), QStringLiteral("VL_COMISSAO"),
                            QStringLiteral("TX_EMPRESA"), QStringLiteral("TX_SUBTITULO")});
    const QString subtitle = Subtitle(filter, partnerName);
    for (int row = 0; row < sales->rows.size(); ++row) {
        const Currency total = Currency::fromDouble(sales->value(row, QStringLiteral("VL_TOTAL")).toDouble());
        const double rate = sales->value(row, QStringLiteral("PR_COMISSAO")).toDouble();
        rows.appendRow({sales->value(row, QStringLiteral("CD_VENDA")), sales->value(row, QStringLiteral("DT_VENDA")),
                        sales->value(row, QStringLiteral("TX_CLIENTE")), total.toDouble(), rate,
                        (total * rate / 100.0).toDouble(), company, subtitle});
    }
    if (rows.rowCount() == 0)
        rows.appendRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), company, subtitle});
    return rows;
}

ReportLayout ReferralCommissionReport::Layout()
{
    using namespace ReportLayoutParts;
    constexpr auto Right = ReportElement::Alignment::Right;
    constexpr auto Center = ReportElement::Alignment::Center;
    ReportLayout layout;
    layout.name = TemplateName;
    const double width = printableWidth(layout);
    layout.pageHeader.heightMm = 30;
    layout.pageHeader.elements = {
        text(QStringLiteral("Sistema Orvalis - Ponto de Venda"), QRectF(0, 0, width, 4), 7),
        text(QStringLiteral("Relatório de Comissões por Indicação"), QRectF(0, 4, width, 7), 14, true, Center),
        text(QStringLiteral("[TX_EMPRESA]"), QRectF(0, 12, width, 5), 10, true, Center),
        text(QStringLiteral("[TX_SUBTITULO]"), QRectF(0, 18, width, 5), 9, false, Center),
        text(QStringLiteral("Nota Fiscal"), QRectF(0, 24, 22, 5), 8, true),
        text(QStringLiteral("Emissão"), QRectF(23, 24, 22, 5), 8, true),
        text(QStringLiteral("Cliente"), QRectF(46, 24, 64, 5), 8, true),
        text(QStringLiteral("Valor Venda"), QRectF(110, 24, 28, 5), 8, true, Right),
        text(QStringLiteral("Comissão"), QRectF(139, 24, 22, 5), 8, true, Right),
        text(QStringLiteral("Vlr.Comissão"), QRectF(162, 24, 28, 5), 8, true, Right),
        line(29.5, width),
    };
    layout.detail.heightMm = 5;
    layout.detail.elements = {
        text(QStringLiteral("[CD_VENDA]"), QRectF(0, 0, 22, 5)),
        text(QStringLiteral("[DT_VENDA]"), QRectF(23, 0, 22, 5), 9, false, ReportElement::Alignment::Left,
             QStringLiteral("dd/MM/yyyy")),
        text(QStringLiteral("[TX_CLIENTE]"), QRectF(46, 0, 64, 5)),
        text(QStringLiteral("[VL_TOTAL]"), QRectF(110, 0, 28, 5), 9, false, Right, QStringLiteral("#,0.00;-#,0.00")),
        text(QStringLiteral("[PR_COMISSAO]"), QRectF(139, 0, 22, 5), 9, false, Right, QStringLiteral("0.00 %")),
        text(QStringLiteral("[VL_COMISSAO]"), QRectF(162, 0, 28, 5), 9, false, Right, QStringLiteral("#,0.00;-#,0.00")),
    };
    layout.summary.heightMm = 8;
    layout.summary.elements = {
        line(0.5, width),
        text(QStringLiteral("Total Geral"), QRectF(46, 1.5, 60, 5), 9, true),
        text(QStringLiteral("[SUM(VL_TOTAL)]"), QRectF(110, 1.5, 28, 5), 9, true, Right, QStringLiteral("#,0.00;-#,0.00")),
        text(QStringLiteral("[SUM(VL_COMISSAO)]"), QRectF(162, 1.5, 28, 5), 9, true, Right,
             QStringLiteral("#,0.00;-#,0.00")),
    };
    layout.pageFooter = pageFooter(width);
    return layout;
}

} // namespace pdv
