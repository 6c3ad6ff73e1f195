/*
 * Builds a booklet of instalment coupons for the current sale. Layout describes one coupon as a
 * band of boxes, lines and captioned values, and Rows supplies one table row for each receivable.
 * The two meet only through names: a name in square brackets in the layout refers to a column of
 * that table, so a column that is renamed has to change in both. ShowStoreCreditBooklet puts them
 * together for the report. Positions and sizes are in millimetres from the corner of the coupon.
 */
#include "StoreCreditBooklet.h"

#include "data/CurrentValue.h"
#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "reports/ShowReport.h"

namespace pdv {
namespace {

const QString kDate = QStringLiteral("dd/MM/yyyy");
const QString kMoney = QStringLiteral("#,##0.00");

// Coupons of 45 mm: six fit between the 10 mm margins of an A4 page.
constexpr double kCouponHeight = 45;
// Leaves 4 mm of the coupon's 45 free below the frame; the cutting line runs through the middle of
// that gap, at 43 mm.
constexpr double kBoxHeight = 41;
constexpr double kStubWidth = 52;
// The customer's part starts at 57 mm, 5 mm to the right of the line that closes the stub.
constexpr double kMainLeft = kStubWidth + 5;

ReportElement text(const QString& value, double x, double y, double width, double size, bool bold = false,
                   const QString& picture = {})
{
    ReportElement element;
    element.text = value;
    // The height follows the type size: size 7 gets 3.5 mm and size 10 gets 5 mm.
    element.rect = QRectF(x, y, width, size * 0.5);
    element.fontSize = size;
    element.bold = bold;
    element.picture = picture;
    return element;
}

// A caption in small type with its value below it.
void labelled(ReportBand& band, const QString& caption, const QString& value, double x, double y, double width,
              const QString& picture = {}, ReportElement::Alignment alignment = ReportElement::Alignment::Left)
{
    ReportElement label = text(caption, x, y, width, 7);
    // The value starts 4 mm below the top of its caption, clear of the caption's 3.5 mm, and ends
    // at y + 9. Rows set closer than 9 mm would overlap.
    ReportElement shown = text(value, x, y + 4, width, 10, true, picture);
    // Both get the same alignment, so a caption stays above its value when the value is set to the
    // right.
    label.alignment = alignment;
    shown.alignment = alignment;
    band.elements.push_back(label);
    band.elements.push_back(shown);
}

ReportElement line(double x1, double y1, double x2, double y2)
{
    ReportElement element;
    element.kind = ReportElement::Kind::Line;
    // The rectangle only carries the two end points; a horizontal line has no height and a
    // vertical one no width.
    element.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    return element;
}

} // namespace

const QString StoreCreditBooklet::TemplateName = QStringLiteral("Carnê de Crediário");

ReportLayout StoreCreditBooklet::Layout()
{
    ReportLayout layout;
    layout.name = TemplateName;
    ReportBand& coupon = layout.detail;
    coupon.heightMm = kCouponHeight;

    ReportElement frame;
    frame.kind = ReportElement::Kind::Box;
    frame.rect = QRectF(0, 0, 190, kBoxHeight);
    coupon.elements.push_back(frame);
    coupon.elements.push_back(line(kStubWidth, 0, kStubWidth, kBoxHeight));

    // Two fields in one text: the third of ten instalments reads 3/10.
    const QString instalment = QStringLiteral("[NR_PARCELA]/[NR_PARCELAS]");
    // The stub the store keeps.
    labelled(coupon, QStringLiteral("Documento"), QStringLiteral("[CD_DEBITO]"), 2, 1, 48);
    labelled(coupon, QStringLiteral("Vencimento"), QStringLiteral("[DT_VENCIMENTO]"), 2, 11, 48, kDate);
    labelled(coupon, QStringLiteral("Prestação"), instalment, 2, 21, 48);
    // The last row of the stub starts at 31 mm and ends at 40, just inside the frame's 41; a fifth
    // row would not fit.
    labelled(coupon, QStringLiteral("Valor Prestação"), QStringLiteral("[VL_DOCUMENTO]"), 2, 31, 48, kMoney);

    // The coupon the customer pays with.
    labelled(coupon, QStringLiteral("Código"), QStringLiteral("[CD_CLIENTE]"), kMainLeft, 1, 28);
    labelled(coupon, QStringLiteral("Nome"), QStringLiteral("[TX_NOME]"), kMainLeft + 30, 1, 100);
    labelled(coupon, QStringLiteral("Documento"), QStringLiteral("[CD_DEBITO]"), kMainLeft, 14, 40);
    labelled(coupon, QStringLiteral("Emissão"), QStringLiteral("[DT_EMISSAO]"), kMainLeft + 45, 14, 35, kDate);
    labelled(coupon, QStringLiteral("Vencimento"), QStringLiteral("[DT_VENCIMENTO]"), kMainLeft + 85, 14, 35, kDate);
    labelled(coupon, QStringLiteral("Prestação"), instalment, kMainLeft, 27, 40);
    // Starts at 142 mm and is 45 wide, so the amount ends at 187, 3 mm inside the frame's right
    // edge.
    labelled(coupon, QStringLiteral("Valor Prestação"), QStringLiteral("[VL_DOCUMENTO]"), kMainLeft + 85, 27, 45,
             kMoney, ReportElement::Alignment::Right);

    // Where the coupons are cut apart.
    ReportElement cut = line(0, kCouponHeight - 2, 190, kCouponHeight - 2);
    cut.penWidthMm = 0.1;
    coupon.elements.push_back(cut);
    return layout;
}

std::unique_ptr<ReportMemoryTable> StoreCreditBooklet::Rows(DataModules& modules)
{
    static const QStringList receivableFields = {QStringLiteral("CD_DEBITO"),     QStringLiteral("DT_EMISSAO"),
                                                 QStringLiteral("DT_VENCIMENTO"), QStringLiteral("VL_DOCUMENTO"),
                                                 QStringLiteral("NR_PARCELA"),    QStringLiteral("NR_PARCELAS")};
    // The columns must stand in the order in which the values are appended below: customer code
    // and name, then receivableFields.
    auto rows = std::make_unique<ReportMemoryTable>(QStringList{QStringLiteral("CD_CLIENTE"), QStringLiteral("TX_NOME")}
                                                    + receivableFields);
    const Dataset& receivables = modules.store->tblVendasRecebimentos;
    // With the receivables closed, the caller still gets a table with its columns but no rows, not
    // a null pointer.
    if (!receivables.isActive())
        return rows;

    const QVariant customer = CurrentValue(modules.store->tblVendas, QStringLiteral("ID_CLIENTE"));
    QVariant code;
    QVariant name;
    // Without a customer, code and name stay null and the instalments are still listed.
    if (!customer.isNull()) {
        Connection& db = modules.sistema->connection();
        // The customer is read once for the whole booklet. When the query yields no value,
        // value_or turns that into a null and the coupons are still made.
        code = db.selectValue(QStringLiteral("SELECT CD_CLIENTE FROM CTR_CLIENTES WHERE ID_CLIENTE = ?"), {customer})
                   .value_or(QVariant());
        name = db.selectValue(QStringLiteral("SELECT TX_NOME FROM CTR_CLIENTES WHERE ID_CLIENTE = ?"), {customer})
                   .value_or(QVariant());
    }
    // Rows are numbered from 1 and read in place, so the current receivable does not move.
    for (int recNo = 1; recNo <= receivables.recordCount(); ++recNo) {
        QVariantList values{code, name};
        for (const QString& field : receivableFields)
            values << receivables.valueAt(recNo, field);
        rows->appendRow(values);
    }
    return rows;
}

void ShowStoreCreditBooklet(DataModules& modules)
{
    const std::unique_ptr<ReportMemoryTable> rows = StoreCreditBooklet::Rows(modules);
    // The table stays owned by this function and is freed when it returns, so the report may use
    // the pointer only during this call.
    ShowReport(*modules.sistema, StoreCreditBooklet::Layout(), rows.get());
}

} // namespace pdv
