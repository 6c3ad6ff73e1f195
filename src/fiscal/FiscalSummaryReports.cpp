/*
 * Builds the data and the page layouts of two fiscal reports, a summary per day and a list of
 * single notes. The row functions query the database for the header's date range and fill an
 * in-memory table; they return no value when a query fails, which differs from a table without
 * rows. The layout functions touch no data and refer to the table's columns by name in square
 * brackets, so a column renamed on one side has to be renamed on the other. Company, title and
 * point of sale are repeated in each row because the page header reads them as columns too.
 */
#include "fiscal/FiscalSummaryReports.h"

#include "fiscal/NfcePaymentMapping.h"

#include "reports/ReportLayoutParts.h"

#include "platform/db/Connection.h"
#include "platform/text/Currency.h"
#include "platform/text/DateText.h"

#include <QSet>

namespace pdv {

const QString FiscalSummaryReports::SummaryName = QStringLiteral("Relatório Fiscal Resumido");
const QString FiscalSummaryReports::DetailName = QStringLiteral("Relatório Fiscal Detalhado");

namespace {

// These two codes decide what counts as a card, whether a code comes from the form's own record or
// from the caller's map.
constexpr int CreditCard = 3;
constexpr int DebitCard = 4;

// Gives the two bounds for the placeholders, in the order of the queries: start included, end
// excluded. For 1 to 5 March they are 1 March 00:00 and 6 March 00:00, so a sale at 23:59 on the
// 5th is still inside.
QVariantList range(const FiscalSummaryReports::Header& header)
{
    // Dates keep a time of day: the range ends before the next day.
    return {header.start.startOfDay(), header.end.addDays(1).startOfDay()};
}

// Collects the ids of the receipt forms that are credit or debit cards. An empty set means that no
// form is a card, while no value means that the query failed.
std::optional<QSet<int>> cardForms(Connection& connection, const QMap<int, int>& paymentCodes)
{
    const auto forms =
        connection.select(QStringLiteral("SELECT ID_FORMARECEBIMENTO, CD_FORMARECEBIMENTO FROM CTR_FORMASRECEBIMENTO"));
    if (!forms)
        return std::nullopt;
    QSet<int> cards;
    for (int row = 0; row < forms->rows.size(); ++row) {
        const int id = forms->value(row, QStringLiteral("ID_FORMARECEBIMENTO")).toInt();
        // The code derived from the form's own record comes first, and the caller's map is asked
        // only when there is none. A form 7 without a derived code but mapped to 4 counts as a
        // card; a form with derived code 1 does not, even if the map says 3.
        std::optional<int> code = NfcePaymentMapping::paymentCode(forms->value(row, QStringLiteral("CD_FORMARECEBIMENTO")));
        if (!code && paymentCodes.contains(id))
            code = paymentCodes.value(id);
        // An optional without a value equals neither constant, so a form that has no code from
        // either source is left out.
        if (code == CreditCard || code == DebitCard)
            cards.insert(id);
    }
    return cards;
}

} // namespace

// Produces one row per day that has a sale with situation 'E', holding the day's card receipts and
// its fiscal sales. The two amounts come from different tables and meet only through the date.
std::optional<ReportMemoryTable> FiscalSummaryReports::SummaryRows(Connection& connection, const Header& header,
                                                                   const QMap<int, int>& paymentCodes)
{
    const std::optional<QSet<int>> cards = cardForms(connection, paymentCodes);
    if (!cards)
        return std::nullopt;
    const auto sales = connection.select(
        QStringLiteral("SELECT DT_VENDA, VL_TOTAL, CD_NFE_PROTOCOLO FROM STR_VENDAS "
                       "WHERE TP_SITUACAO = 'E' AND DT_VENDA >= ? AND DT_VENDA < ? ORDER BY DT_VENDA"),
        range(header));
    if (!sales)
        return std::nullopt;
    // Card amounts are taken from the receivables by date of issue, not from the sales, so they do
    // not depend on whether a sale has a protocol.
    const auto receivables = connection.select(
        QStringLiteral("SELECT DT_EMISSAO, VL_DOCUMENTO, ID_FORMA_DEBITO FROM CTR_RECEBIMENTOS "
                       "WHERE DT_EMISSAO >= ? AND DT_EMISSAO < ?"),
        range(header));
    if (!receivables)
        return std::nullopt;

    // The map is ordered by its key, which puts the report's days in ascending order.
    QMap<QDate, Currency> fiscal;
    for (int row = 0; row < sales->rows.size(); ++row) {
        const QDate day = sales->value(row, QStringLiteral("DT_VENDA")).toDateTime().date();
        // The entry is created before the protocol is tested, so a day without fiscal sales still
        // gets its row. Sales of 50.00 with a protocol and 30.00 without one give 50.00; the 30.00
        // alone gives a row with no fiscal amount.
        Currency& total = fiscal[day];
        if (!sales->value(row, QStringLiteral("CD_NFE_PROTOCOLO")).toString().trimmed().isEmpty())
            total += Currency::fromDouble(sales->value(row, QStringLiteral("VL_TOTAL")).toDouble());
    }
    // Dropping the time of day gives both maps the same kind of key, which the lookup below relies
    // on.
    QMap<QDate, Currency> card;
    for (int row = 0; row < receivables->rows.size(); ++row)
        if (cards->contains(receivables->value(row, QStringLiteral("ID_FORMA_DEBITO")).toInt()))
            card[receivables->value(row, QStringLiteral("DT_EMISSAO")).toDateTime().date()] +=
                Currency::fromDouble(receivables->value(row, QStringLiteral("VL_DOCUMENTO")).toDouble());

    ReportMemoryTable rows({QStringLiteral("DT_VENDA"), QStringLiteral("VL_CARTAO"), QStringLiteral("VL_NFCE"),
                            QStringLiteral("TX_EMPRESA"), QStringLiteral("TX_TITULO"), QStringLiteral("TX_PONTOVENDA")});
    // The period is spread over two header lines: the title carries the end date and the point of
    // sale line the start date.
    const QString title = SummaryName + QStringLiteral(" - ") + FormatDate(header.end);
    const QString pointOfSale = header.pointOfSale + QStringLiteral(" - ") + FormatDate(header.start);
    // The days with sales drive the loop, and a day missing from the card map gets the default
    // amount. Card receipts on a day without such a sale produce no row.
    for (auto it = fiscal.cbegin(); it != fiscal.cend(); ++it)
        rows.appendRow({it.key(), card.value(it.key()).toDouble(), it.value().toDouble(), header.company, title,
                        pointOfSale});
    return rows;
}

// Lists single sales that have a protocol and whose TP_NFE_XML is 'S'. Unlike the summary it adds
// nothing up and passes the database values on as they are; the totals are left to the layout.
std::optional<ReportMemoryTable> FiscalSummaryReports::DetailRows(Connection& connection, const Header& header)
{
    // The left join keeps a sale whose receipt form is missing, with an empty description. The
    // number as second sort key orders sales that share the same date and time.
    const auto sales = connection.select(
        QStringLiteral("SELECT V.CD_NFCE, F.TX_DESCRICAO, V.VL_TOTAL, V.DT_VENDA, V.TP_NFE_XML FROM STR_VENDAS V "
                       "LEFT JOIN CTR_FORMASRECEBIMENTO F ON F.ID_FORMARECEBIMENTO = V.ID_FORMARECEBIMENTO "
                       "WHERE V.CD_NFE_PROTOCOLO IS NOT NULL AND V.CD_NFE_PROTOCOLO <> '' AND V.TP_NFE_XML = 'S' "
                       "AND V.DT_VENDA >= ? AND V.DT_VENDA < ? ORDER BY V.DT_VENDA, V.CD_NFCE"),
        range(header));
    if (!sales)
        return std::nullopt;
    ReportMemoryTable rows({QStringLiteral("CD_NFCE"), QStringLiteral("TX_FORMA"), QStringLiteral("VL_TOTAL"),
                            QStringLiteral("DT_VENDA"), QStringLiteral("TP_NFE_XML"), QStringLiteral("TX_EMPRESA"),
                            QStringLiteral("TX_TITULO"), QStringLiteral("TX_PONTOVENDA")});
    const QString title = DetailName + QStringLiteral(" - ") + FormatDate(header.start) + QStringLiteral(" a ")
        + FormatDate(header.end);
    const QString pointOfSale = header.pointOfSale + QStringLiteral(" - ") + FormatDate(header.start);
    for (int row = 0; row < sales->rows.size(); ++row)
        rows.appendRow({sales->value(row, QStringLiteral("CD_NFCE")), sales->value(row, QStringLiteral("TX_DESCRICAO")),
                        sales->value(row, QStringLiteral("VL_TOTAL")), sales->value(row, QStringLiteral("DT_VENDA")),
                        sales->value(row, QStringLiteral("TP_NFE_XML")), header.company, title, pointOfSale});
    return rows;
}

namespace {

using namespace ReportLayoutParts;
constexpr auto Right = ReportElement::Alignment::Right;
constexpr auto Center = ReportElement::Alignment::Center;
const QString MoneyPicture = QStringLiteral("#,0.00");

// Builds the parts common to both reports: the page header with its column captions, the height of
// the detail band and the page footer. The caller adds the detail and summary elements, with the
// same horizontal positions as the captions it passes.
ReportLayout withHeader(const QString& name, const std::vector<std::pair<QString, QRectF>>& columns)
{
    ReportLayout layout;
    layout.name = name;
    const double width = printableWidth(layout);
    layout.pageHeader.heightMm = 30;
    layout.pageHeader.elements = {
        text(QStringLiteral("Sistema Orvalis"), QRectF(0, 0, width, 4), 7),
        text(QStringLiteral("[TX_EMPRESA]"), QRectF(0, 4, width, 7), 12, true, Center),
        text(QStringLiteral("[TX_TITULO]"), QRectF(0, 11, width, 6), 11, true, Center),
        text(QStringLiteral("[TX_PONTOVENDA]"), QRectF(0, 17, width, 5), 9, false, Center),
    };
    for (const auto& [caption, rect] : columns) {
        // Alignment follows the wording of the caption: "Total Cartão" and "Valor Total" go to the
        // right, above their right-aligned amounts, and "Data" to the left. An amount column with
        // another first word would get a left-aligned caption.
        const bool number = caption.startsWith(QStringLiteral("Total")) || caption.startsWith(QStringLiteral("Valor"));
        layout.pageHeader.elements.push_back(text(caption, rect, 8, true, number ? Right : ReportElement::Alignment::Left));
    }
    // The captions start at 24 mm and are 5 mm high, so this rule at 29.5 mm falls just below them
    // and inside the 30 mm band.
    layout.pageHeader.elements.push_back(line(29.5, width));
    layout.detail.heightMm = 5;
    layout.pageFooter = pageFooter(width);
    return layout;
}

} // namespace

ReportLayout FiscalSummaryReports::SummaryLayout()
{
    // The left edges and widths (0/40, 60/50, 120/50) are repeated in the detail and summary
    // elements below; moving a column means changing all three places.
    ReportLayout layout = withHeader(SummaryName, {{QStringLiteral("Data"), QRectF(0, 24, 40, 5)},
                                                   {QStringLiteral("Total Cartão"), QRectF(60, 24, 50, 5)},
                                                   {QStringLiteral("Total NFC-e"), QRectF(120, 24, 50, 5)}});
    const double width = printableWidth(layout);
    layout.detail.elements = {
        text(QStringLiteral("[DT_VENDA]"), QRectF(0, 0, 40, 5), 9, false, ReportElement::Alignment::Left,
             QStringLiteral("dd/MM/yyyy")),
        text(QStringLiteral("[VL_CARTAO]"), QRectF(60, 0, 50, 5), 9, false, Right, MoneyPicture),
        text(QStringLiteral("[VL_NFCE]"), QRectF(120, 0, 50, 5), 9, false, Right, MoneyPicture),
    };
    layout.summary.heightMm = 8;
    // The sums are worked out by the report from the detail columns, so they match the printed
    // rows. The texts start at 1.5 mm to clear the rule drawn at 0.5 mm.
    layout.summary.elements = {
        line(0.5, width),
        text(QStringLiteral("Totais"), QRectF(0, 1.5, 40, 5), 9, true),
        text(QStringLiteral("[SUM(VL_CARTAO)]"), QRectF(60, 1.5, 50, 5), 9, true, Right, MoneyPicture),
        text(QStringLiteral("[SUM(VL_NFCE)]"), QRectF(120, 1.5, 50, 5), 9, true, Right, MoneyPicture),
    };
    return layout;
}

ReportLayout FiscalSummaryReports::DetailLayout()
{
    // The five columns leave small gaps between them: the first ends at 25 mm and the second
    // starts at 27 mm, which keeps neighbouring texts apart.
    ReportLayout layout = withHeader(DetailName, {{QStringLiteral("NFC-e"), QRectF(0, 24, 25, 5)},
                                                  {QStringLiteral("Forma de Recebimento"), QRectF(27, 24, 60, 5)},
                                                  {QStringLiteral("Valor Total"), QRectF(90, 24, 35, 5)},
                                                  {QStringLiteral("Data"), QRectF(132, 24, 30, 5)},
                                                  {QStringLiteral("XML"), QRectF(165, 24, 15, 5)}});
    const double width = printableWidth(layout);
    layout.detail.elements = {
        text(QStringLiteral("[CD_NFCE]"), QRectF(0, 0, 25, 5)),
        text(QStringLiteral("[TX_FORMA]"), QRectF(27, 0, 60, 5)),
        text(QStringLiteral("[VL_TOTAL]"), QRectF(90, 0, 35, 5), 9, false, Right, MoneyPicture),
        text(QStringLiteral("[DT_VENDA]"), QRectF(132, 0, 30, 5), 9, false, ReportElement::Alignment::Left,
             QStringLiteral("dd/MM/yyyy")),
        text(QStringLiteral("[TP_NFE_XML]"), QRectF(165, 0, 15, 5)),
    };
    layout.summary.heightMm = 8;
    // The closing band shows the number of rows, which is the number of notes listed, and the sum
    // of their totals placed under the amount column at 90 mm.
    layout.summary.elements = {
        line(0.5, width),
        text(QStringLiteral("Quantidade:"), QRectF(0, 1.5, 25, 5), 9, true),
        text(QStringLiteral("[COUNT]"), QRectF(27, 1.5, 30, 5), 9, true),
        text(QStringLiteral("[SUM(VL_TOTAL)]"), QRectF(90, 1.5, 35, 5), 9, true, Right, MoneyPicture),
    };
    return layout;
}

} // namespace pdv
