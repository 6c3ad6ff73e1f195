/*
 * Builds the printed form of a stock transfer in two halves that meet through field names.
 * Layout() places bracketed names such as [CD_PRODUTO] on the page, and Rows() produces a table
 * with columns of those names. The table is flat: every item row repeats the header's values and
 * the logo, so the page header can be filled from the same rows as the detail. A field added to
 * one half has to be added to the other.
 */
#include "TransferForm.h"

#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "reports/ReportLayoutParts.h"

namespace pdv {

const QString TransferForm::TemplateName = QStringLiteral("Transferência de Produtos");

namespace {

// These lists serve twice in Rows(), as column names and as the fields to read, so a name must
// exist in the dataset as well as match the layout.
const QStringList kHeaderFields{QStringLiteral("CD_TRANSFERENCIA"), QStringLiteral("DT_TRANSFERENCIA"),
                                QStringLiteral("TX_ESTOQUE_SAIDA"), QStringLiteral("TX_ESTOQUE_ENTRADA"),
                                QStringLiteral("TX_HISTORICO"),     QStringLiteral("TL_OBSERVACOES")};
const QStringList kItemFields{QStringLiteral("CD_PRODUTO"),  QStringLiteral("TX_PRODUTO"),
                              QStringLiteral("NR_QUANTIDADE"), QStringLiteral("TX_UNIDADE"),
                              QStringLiteral("VL_UNITARIO"), QStringLiteral("VL_TOTAL")};
const QString kLogo = QStringLiteral("BL_LOGOMARCA");

} // namespace

ReportLayout TransferForm::Layout()
{
    using namespace ReportLayoutParts;
    constexpr auto Right = ReportElement::Alignment::Right;
    ReportLayout layout;
    layout.name = TemplateName;
    const double width = printableWidth(layout); // 190

    ReportElement logo;
    logo.kind = ReportElement::Kind::Image;
    logo.text = QStringLiteral("[%1]").arg(kLogo);
    logo.rect = QRectF(0, 0, 35, 18);
    // In millimetres; it has to hold the lowest element, the line at 47.5 under the column titles.
    layout.pageHeader.heightMm = 48;
    layout.pageHeader.elements = {
        logo,
        text(QStringLiteral("TRANFERÊNCIA DE PRODUTOS"), QRectF(40, 0, 150, 8), 14, true),
        text(QStringLiteral("TRANSFRÊNCIA Nº [CD_TRANSFERENCIA]"), QRectF(40, 10, 80, 6), 10, true),
        text(QStringLiteral("EMISSÃO: [DT_TRANSFERENCIA]"), QRectF(130, 10, 60, 6), 10, true),
        text(QStringLiteral("Estoque Saída: [TX_ESTOQUE_SAIDA]"), QRectF(0, 20, 95, 5)),
        text(QStringLiteral("Estoque Entrada: [TX_ESTOQUE_ENTRADA]"), QRectF(95, 20, 95, 5)),
        text(QStringLiteral("Histórico: [TX_HISTORICO]"), QRectF(0, 26, width, 5)),
        text(QStringLiteral("[TL_OBSERVACOES]"), QRectF(0, 32, width, 8)),
        line(41, width),
        text(QStringLiteral("CÓDIGO"), QRectF(0, 42, 20, 5), 8, true),
        text(QStringLiteral("DESCRIÇÃO DOS PRODUTOS E/OU SERVIÇOS"), QRectF(22, 42, 90, 5), 8, true),
        text(QStringLiteral("QUANT"), QRectF(112, 42, 18, 5), 8, true, Right),
        text(QStringLiteral("UNID"), QRectF(133, 42, 12, 5), 8, true),
        text(QStringLiteral("VALOR UNIT"), QRectF(145, 42, 22, 5), 8, true, Right),
        text(QStringLiteral("VALOR TOTAL"), QRectF(168, 42, 22, 5), 8, true, Right),
        line(47.5, width),
    };
    // Index 7 is the observations text, counting the logo as 0; inserting an element before it
    // means changing this number.
    layout.pageHeader.elements[7].wordWrap = true;

    layout.detail.heightMm = 5;
    // Each field repeats the left edge and width of its title above, so a column is moved in both
    // places: the quantity starts at 112 and ends at 130 in each.
    layout.detail.elements = {
        text(QStringLiteral("[CD_PRODUTO]"), QRectF(0, 0, 20, 5)),
        text(QStringLiteral("[TX_PRODUTO]"), QRectF(22, 0, 90, 5)),
        text(QStringLiteral("[NR_QUANTIDADE]"), QRectF(112, 0, 18, 5), 9, false, Right, QStringLiteral("#,##0.###")),
        text(QStringLiteral("[TX_UNIDADE]"), QRectF(133, 0, 12, 5)),
        text(QStringLiteral("[VL_UNITARIO]"), QRectF(145, 0, 22, 5), 9, false, Right, QStringLiteral("#,##0.00")),
        text(QStringLiteral("[VL_TOTAL]"), QRectF(168, 0, 22, 5), 9, false, Right, QStringLiteral("#,##0.00")),
    };

    layout.summary.heightMm = 8;
    // The totals end where their columns end, the amount at 160 + 30 = 190 like the detail's 168 +
    // 22. The quantity's sum is shown without decimals, although a line may show up to three.
    layout.summary.elements = {
        line(0.5, width),
        text(QStringLiteral("TOTAL:"), QRectF(80, 1.5, 30, 5), 9, true),
        text(QStringLiteral("[SUM(NR_QUANTIDADE)]"), QRectF(112, 1.5, 18, 5), 9, true, Right, QStringLiteral("#,0;-#,0")),
        text(QStringLiteral("[SUM(VL_TOTAL)]"), QRectF(160, 1.5, 30, 5), 9, true, Right, QStringLiteral("#,##0.00")),
    };

    layout.pageFooter = pageFooter(width);
    return layout;
}

ReportMemoryTable TransferForm::Rows(dtmSistema& sistema, const dtmStore& store)
{
    // The company table is opened on demand. If it cannot be opened or has no record, the logo
    // stays a null value and the form is still produced.
    Dataset& company = sistema.tblEmpresa;
    if (!company.isActive())
        company.open();
    const QVariant logo = company.isActive() && !company.isEmpty() ? company.field(kLogo).value() : QVariant();

    // The column order here is the order in which each row is filled below: header fields, item
    // fields, logo. Values are matched by position, so both must change together.
    ReportMemoryTable rows(kHeaderFields + kItemFields + QStringList{kLogo});
    const Dataset& transfer = store.tblTransferencias;
    QVariantList header;
    for (const QString& name : kHeaderFields)
        header << transfer.field(name).value();
    const Dataset& items = store.tblTransferenciasProdutos;
    // Records are numbered from 1. A transfer without items gives a table with no rows, and so
    // without the header's values too.
    for (int recNo = 1; recNo <= items.recordCount(); ++recNo) {
        QVariantList row = header;
        for (const QString& name : kItemFields)
            row << items.valueAt(recNo, name);
        row << logo;
        rows.appendRow(row);
    }
    return rows;
}

} // namespace pdv
