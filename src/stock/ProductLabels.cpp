/*
 * Turns the marked products into a flat in-memory table of labels and supplies the layout that
 * prints it. AnyMarked tells whether there is something to print, StartPosition reads how far into
 * the first sheet to begin, Build gathers products, lots and serials into rows, and ClearMarks
 * removes the marks. The methods share no state beyond the database and the column list in Fields,
 * whose order the rows of Build must follow.
 */
#include "ProductLabels.h"

#include "platform/db/Connection.h"
#include "platform/text/Currency.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/TextRoutines.h"

namespace pdv {

const QString ProductLabels::TemplateName = QStringLiteral("Etiquetas de Produtos");
const QString ProductLabels::NothingMarkedMessage = QStringLiteral("Não existem produtos selecionados para impressão.");

namespace {

// The price suffixes. The column names and the row values both loop over this string, which keeps
// the two in step.
const QString kLetters = QStringLiteral("ABCDEF");

// The order here is the order in which Build fills a row: 16 named columns, six prices, six prices
// in cents and six codes, 34 in all. A column added or moved here needs the same change in Build,
// as the values are matched by position.
QStringList labelFields()
{
    QStringList fields{QStringLiteral("CD_PRODUTO"),        QStringLiteral("CD_EAN"),
                       QStringLiteral("TX_DESCRICAO"),      QStringLiteral("TX_DESCRICAO_REDUZIDA"),
                       QStringLiteral("CD_MINISTERIO_SAUDE"), QStringLiteral("TX_CONTEUDO"),
                       QStringLiteral("CD_LOTE"),           QStringLiteral("CD_SERIE"),
                       QStringLiteral("DT_FABRICACAO"),     QStringLiteral("TX_VALIDADE"),
                       QStringLiteral("CD_BARRAS"),         QStringLiteral("CD_FABRICANTE"),
                       QStringLiteral("TX_FABRICANTE"),     QStringLiteral("CD_PRODUTO_FABRICANTE"),
                       QStringLiteral("TX_LOCALIZACAO"),    QStringLiteral("VL_VENDA")};
    for (const QChar letter : kLetters)
        fields << QStringLiteral("VL_VENDA_") + letter;
    for (const QChar letter : kLetters)
        fields << QStringLiteral("TX_VENDA_") + letter;
    // Two digits with a leading zero: TX_CODIGO_01 to TX_CODIGO_06.
    for (int code = 1; code <= 6; ++code)
        fields << QStringLiteral("TX_CODIGO_%1").arg(code, 2, 10, QLatin1Char('0'));
    return fields;
}

// The price in whole cents, truncated, from its exact four-place value:
// 12,50 -> "1250", 0,29 -> "29" (a double times 100 would give 28).
QString cents(const Currency& price)
{
    // Dividing the units of one whole by 100 gives the units in a cent. With four places that is
    // 10000 / 100 = 100, so 0,29 is 2900 units and gives 29. The integer division drops any part
    // of a cent.
    return QString::number(price.units() / (Currency::UnitsPerWhole / 100));
}

// What Build keeps of a lot: the id finds its serials, the other fields go onto the label.
struct Lot {
    QVariant id;
    QString code;
    QVariant made;
    QVariant validity;
};

} // namespace

// Built from kLetters during static initialization, so it must stay below it in this same source
// file.
const QStringList ProductLabels::Fields = labelFields();

int ProductLabels::StartPosition(const QString& answer)
{
    bool ok = false;
    const int position = answer.trimmed().toInt(&ok);
    // " 5 " gives 5, while "0", "-2" and "abc" give 1, so Build receives a position of at least 1.
    return ok && position > 0 ? position : 1;
}

std::optional<bool> ProductLabels::AnyMarked(Connection& connection)
{
    // Looks at the marks alone: a marked product with an empty NR_ETIQUETAS counts here, although
    // Build makes no row for it.
    const auto rows = connection.select(QStringLiteral(
        "SELECT COUNT(*) AS N FROM STR_PRODUTOS WHERE TP_SITUACAO = 'A' AND TP_IMPRIMIR = 'S'"));
    if (!rows)
        return std::nullopt;
    return rows->value(0, QStringLiteral("N")).toInt() > 0;
}

bool ProductLabels::ClearMarks(Connection& connection, int userId, const QDateTime& now)
{
    if (!connection.beginTransaction())
        return false;
    // The lots must come first: their subquery finds the products by the very mark that the second
    // update removes. The && skips the second update when the first fails.
    const bool cleared =
        connection.execute(QStringLiteral("UPDATE STR_PRODUTOS_LOTES SET TP_IMPRIMIR = 'N' WHERE ID_PRODUTO IN "
                                          "(SELECT ID_PRODUTO FROM STR_PRODUTOS WHERE TP_SITUACAO = 'A' AND TP_IMPRIMIR = 'S')")) &&
        connection.execute(QStringLiteral("UPDATE STR_PRODUTOS SET TP_IMPRIMIR = 'N', NR_ETIQUETAS = NULL, ID_USUARIO = ?, "
                                          "DT_ATUALIZACAO = ? WHERE TP_SITUACAO = 'A' AND TP_IMPRIMIR = 'S'"),
                           {userId, now});
    if (!cleared) {
        connection.rollback();
        return false;
    }
    return connection.commit();
}

std::optional<ReportMemoryTable> ProductLabels::Build(Connection& connection, int startPosition)
{
    // The LEFT JOIN keeps products without a manufacturer, whose manufacturer columns are then
    // null. The _CAD aliases keep the joined columns apart from those that P.* brings. The product
    // id settles the order of equal descriptions.
    const auto products = connection.select(QStringLiteral(
        "SELECT P.*, F.CD_FABRICANTE AS CD_FABRICANTE_CAD, F.TX_NOME AS TX_FABRICANTE_CAD FROM STR_PRODUTOS P "
        "LEFT JOIN STR_FABRICANTES F ON F.ID_FABRICANTE = P.ID_FABRICANTE "
        "WHERE P.TP_SITUACAO = 'A' AND P.TP_IMPRIMIR = 'S' ORDER BY P.TX_DESCRICAO, P.ID_PRODUTO"));
    if (!products)
        return std::nullopt;

    ReportMemoryTable labels(Fields);
    // One blank row for each used position: a start position of 4 adds three, and 1 adds none.
    for (int blank = 1; blank < startPosition; ++blank)
        labels.appendRow({});

    for (int p = 0; p < products->rows.size(); ++p) {
        const auto value = [&](const char* name) { return products->value(p, QLatin1String(name)); };
        const int count = value("NR_ETIQUETAS").toInt();
        // A null quantity reads as 0 and is skipped too, before any lot is queried.
        if (count <= 0)
            continue;
        const QVariant productId = value("ID_PRODUTO");
        const auto lots = connection.select(
            QStringLiteral("SELECT ID_LOTE, CD_LOTE, DT_FABRICACAO, TX_VALIDADE, TP_IMPRIMIR FROM STR_PRODUTOS_LOTES "
                           "WHERE ID_PRODUTO = ? ORDER BY CD_LOTE"),
            {productId});
        if (!lots)
            return std::nullopt;
        // Two candidates are kept from one pass: the first lot marked "S" and the first lot of
        // all, both in CD_LOTE order.
        std::optional<Lot> marked;
        std::optional<Lot> first;
        for (int l = 0; l < lots->rows.size(); ++l) {
            const Lot lot{lots->value(l, QStringLiteral("ID_LOTE")), lots->value(l, QStringLiteral("CD_LOTE")).toString(),
                          lots->value(l, QStringLiteral("DT_FABRICACAO")), lots->value(l, QStringLiteral("TX_VALIDADE"))};
            if (!first)
                first = lot;
            if (!marked && lots->value(l, QStringLiteral("TP_IMPRIMIR")).toString() == QLatin1String("S"))
                marked = lot;
        }
        // The fallback lot serves only the serials and the codes. The lot columns below test
        // marked itself and stay empty without it.
        const std::optional<Lot> inUse = marked ? marked : first;
        QStringList serials;
        // A product without lots has no serials to read, and its labels are still made with that
        // column empty.
        if (inUse) {
            const auto found = connection.select(
                QStringLiteral("SELECT CD_SERIE FROM STR_PRODUTOS_SERIES WHERE ID_PRODUTO = ? AND ID_LOTE = ? "
                               "ORDER BY CD_SERIE"),
                {productId, inUse->id});
            if (!found)
                return std::nullopt;
            for (int s = 0; s < found->rows.size(); ++s)
                serials << found->value(s, QStringLiteral("CD_SERIE")).toString();
        }

        const QString code = value("CD_PRODUTO").toString();
        const QString lotCode = inUse ? inUse->code : QString();
        const QString id = ZeroPad(value("ID_PRODUTO").toString(), 5);
        const Currency priceA = Currency::fromDouble(value("VL_VENDA_A").toDouble());
        const QString description = value("TX_DESCRICAO").toString();
        const QString shortDescription = value("TX_DESCRICAO_REDUZIDA").toString();
        // The values stand in the order of Fields. A blank reduced description is replaced by the
        // full one, and the bar code column repeats the product code.
        QVariantList row{code,
                         value("CD_EAN"),
                         description,
                         shortDescription.trimmed().isEmpty() ? description : shortDescription,
                         value("CD_MINISTERIO_SAUDE"),
                         value("TX_CONTEUDO"),
                         marked ? QVariant(marked->code) : QVariant(),
                         QVariant(), // the serial, per label
                         marked ? marked->made : QVariant(),
                         marked ? marked->validity : QVariant(),
                         code,
                         value("CD_FABRICANTE_CAD"),
                         value("TX_FABRICANTE_CAD"),
                         value("CD_PRODUTO_FABRICANTE"),
                         value("TX_LOCALIZACAO"),
                         priceA.toDouble()};
        for (const QChar letter : kLetters)
            row << Currency::fromDouble(value(qPrintable(QStringLiteral("VL_VENDA_") + letter)).toDouble()).toDouble();
        // The same six prices again as text in cents, for the TX_VENDA_ columns: 12,50 becomes
        // "1250".
        for (const QChar letter : kLetters)
            row << cents(Currency::fromDouble(value(qPrintable(QStringLiteral("VL_VENDA_") + letter)).toDouble()));
        // The six TX_CODIGO_ values in order: product code, EAN, "98" with the padded id, "99"
        // with the padded id and lot, code with price A, and the digits of the code with the
        // padded lot. In the fifth the comma is taken out of the price, so code 123 at 12,50 gives
        // "123-1250".
        row << code << value("CD_EAN") << QStringLiteral("98") + id << QStringLiteral("99") + id + ZeroPad(lotCode, 5)
            << code + QLatin1Char('-') + FormatFloat(QStringLiteral("0.00"), priceA).remove(QLatin1Char(','))
            << DigitsOnly(code) + ZeroPad(lotCode, 6);
        const int serialColumn = static_cast<int>(Fields.indexOf(QStringLiteral("CD_SERIE")));
        for (int label = 0; label < count; ++label) {
            // The row is reused for each label, so the serial is set every time, also to empty.
            // With a count of 3 and two serials, the third label has none and does not repeat the
            // second.
            row[serialColumn] = label < serials.size() ? QVariant(serials.at(label)) : QVariant();
            labels.appendRow(row);
        }
    }
    return labels;
}

ReportLayout ProductLabels::Layout()
{
    ReportLayout layout;
    layout.name = TemplateName;
    layout.page.widthMm = 216;
    layout.page.heightMm = 279;
    layout.page.marginTopMm = 13;
    layout.page.marginBottomMm = 12;
    layout.page.marginLeftMm = 14;
    layout.page.marginRightMm = 11;
    // Columns at 14,0 / 61,75 / 109,5 / 157,25 mm from the sheet's edge.
    layout.detail.columns = 4;
    // Four columns of 47.75 mm fill the 191 mm that the side margins leave: 216 - 14 - 11.
    layout.detail.columnWidthMm = 47.75;
    // The top and bottom margins leave 254 mm, room for 15 whole rows of 16.7 mm (250.5 mm), or 60
    // labels a sheet.
    layout.detail.heightMm = 16.7;

    ReportElement description;
    // The names in brackets are columns of Fields and must change along with them.
    description.text = QStringLiteral("[TX_DESCRICAO]");
    description.rect = QRectF(1, 0.5, 44, 5);
    description.fontSize = 6;
    description.wordWrap = true;
    ReportElement barcode;
    barcode.kind = ReportElement::Kind::Barcode;
    barcode.barcodeType = ReportElement::BarcodeType::Code39;
    barcode.text = QStringLiteral("[CD_PRODUTO]");
    // Starts below the description, which ends at 5.5 mm, and ends at 16 mm, inside the 16.7 mm
    // label.
    barcode.rect = QRectF(1, 6, 44, 10);
    barcode.fontSize = 8;
    layout.detail.elements = {description, barcode};
    return layout;
}

} // namespace pdv
