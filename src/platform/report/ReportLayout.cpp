/*
 * Writes a report layout as indented JSON text and reads it back. The page, the bands, their
 * elements and the sub-reports each have a writer and a reader, and the two must use the same
 * keys. A reader fills a local value and assigns it to the caller's object as its last step, so a
 * failed read changes nothing there. The first error text travels up through the `error` pointers
 * to fromJson, which turns it into a failed status. An absent key falls back to a default unless a
 * check refuses the result.
 */
#include "ReportLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace pdv {

namespace {

// The names below are the stored form of the enumerations: layouts saved by
// earlier versions must still load, so never rename or reuse one.
const std::array<std::pair<ReportElement::Kind, const char*>, 5> kKinds{{
    {ReportElement::Kind::Text, "text"},
    {ReportElement::Kind::Line, "line"},
    {ReportElement::Kind::Box, "box"},
    {ReportElement::Kind::Image, "image"},
    {ReportElement::Kind::Barcode, "barcode"},
}};
// The count in the type must equal the rows listed: extra rows do not compile, and a spare slot
// would be filled with a null name.
const std::array<std::pair<ReportElement::Alignment, const char*>, 3> kAlignments{{
    {ReportElement::Alignment::Left, "left"},
    {ReportElement::Alignment::Center, "center"},
    {ReportElement::Alignment::Right, "right"},
}};
const std::array<std::pair<ReportElement::BarcodeType, const char*>, 3> kBarcodeTypes{{
    {ReportElement::BarcodeType::Ean13, "ean13"},
    {ReportElement::BarcodeType::Code128, "code128"},
    {ReportElement::BarcodeType::Code39, "code39"},
}};
const std::array<std::pair<ReportPageSetup::Orientation, const char*>, 2> kOrientations{{
    {ReportPageSetup::Orientation::Portrait, "portrait"},
    {ReportPageSetup::Orientation::Landscape, "landscape"},
}};

// Searches the table from the top and gives an empty string for a value that has no row. Such a
// string would be stored without complaint and then refused by readEnum on loading, so a new
// enumerator needs its row in the table before it is used.
template <typename Enum, size_t N>
QString nameOf(const std::array<std::pair<Enum, const char*>, N>& names, Enum value)
{
    for (const auto& [candidate, name] : names)
        if (candidate == value)
            return QString::fromLatin1(name);
    return {};
}

// Reads the enumeration stored under `key`; a missing key keeps `*value`,
// an unknown name is an error.
template <typename Enum, size_t N>
bool readEnum(const QJsonObject& object, const char* key, const std::array<std::pair<Enum, const char*>, N>& names,
              Enum* value, QString* error)
{
    // Only an absent key is undefined. A JSON null or a number is present, converts to an empty
    // string below, matches no name and ends as an error.
    const QJsonValue stored = object.value(QLatin1String(key));
    if (stored.isUndefined())
        return true;
    // The comparison is exact and respects case: "left" is found, "Left" is not.
    for (const auto& [candidate, name] : names) {
        if (stored.toString() == QLatin1String(name)) {
            *value = candidate;
            return true;
        }
    }
    *error = QStringLiteral("valor \"%1\" desconhecido em \"%2\"").arg(stored.toString(), QLatin1String(key));
    return false;
}

QJsonObject rectToJson(const QRectF& rect)
{
    return {{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

// An absent or non-numeric member reads as 0, so an element stored without "rect" gets an empty
// rectangle at the origin instead of an error.
QRectF rectFromJson(const QJsonObject& object)
{
    return {object.value("x").toDouble(), object.value("y").toDouble(), object.value("width").toDouble(),
            object.value("height").toDouble()};
}

QJsonObject elementToJson(const ReportElement& element)
{
    // These members are written whatever the kind, so a line also carries its font and barcode
    // type.
    QJsonObject object{
        {"kind", nameOf(kKinds, element.kind)},
        {"rect", rectToJson(element.rect)},
        {"text", element.text},
        {"picture", element.picture},
        {"alignment", nameOf(kAlignments, element.alignment)},
        {"fontFamily", element.fontFamily},
        {"fontSize", element.fontSize},
        {"bold", element.bold},
        {"wordWrap", element.wordWrap},
        {"penWidthMm", element.penWidthMm},
        {"barcodeType", nameOf(kBarcodeTypes, element.barcodeType)},
    };
    // An invalid colour is stored by leaving the key out, because name() would return a real
    // colour and the element would come back filled. HexArgb keeps the alpha: a half-transparent
    // red is "#80ff0000", which the plain form would reduce to "#ff0000".
    if (element.fillColor.isValid())
        object.insert("fillColor", element.fillColor.name(QColor::HexArgb));
    // A JSON string cannot hold raw bytes, so the picture goes in as Base64, four characters for
    // every three bytes.
    if (!element.imageData.isEmpty())
        object.insert("imageData", QString::fromLatin1(element.imageData.toBase64()));
    return object;
}

bool elementFromJson(const QJsonObject& object, ReportElement* element, QString* error)
{
    ReportElement read;
    // The chain stops at the first bad name, so `error` describes that one and is not overwritten
    // by a later check.
    if (!readEnum(object, "kind", kKinds, &read.kind, error) ||
        !readEnum(object, "alignment", kAlignments, &read.alignment, error) ||
        !readEnum(object, "barcodeType", kBarcodeTypes, &read.barcodeType, error))
        return false;
    read.rect = rectFromJson(object.value("rect").toObject());
    read.text = object.value("text").toString();
    read.picture = object.value("picture").toString();
    // Here and below, the current member of the fresh element is passed as the fallback. The
    // defaults therefore live in ReportElement alone, and they also apply when the stored value
    // has the wrong type.
    read.fontFamily = object.value("fontFamily").toString(read.fontFamily);
    read.fontSize = object.value("fontSize").toDouble(read.fontSize);
    read.bold = object.value("bold").toBool(read.bold);
    read.wordWrap = object.value("wordWrap").toBool(read.wordWrap);
    read.penWidthMm = object.value("penWidthMm").toDouble(read.penWidthMm);
    // The key is tested first because absence is legal and means no fill, while a colour that is
    // present but unreadable must fail. Without the test, every element stored without a fill
    // would be refused.
    if (object.contains("fillColor")) {
        read.fillColor = QColor::fromString(object.value("fillColor").toString());
        if (!read.fillColor.isValid()) {
            *error = QStringLiteral("cor \"%1\" inválida").arg(object.value("fillColor").toString());
            return false;
        }
    }
    if (object.contains("imageData"))
        read.imageData = QByteArray::fromBase64(object.value("imageData").toString().toLatin1());
    *element = std::move(read);
    return true;
}

QJsonObject bandToJson(const ReportBand& band)
{
    QJsonArray elements;
    for (const ReportElement& element : band.elements)
        elements.append(elementToJson(element));
    QJsonObject object{{"height", band.heightMm}, {"elements", elements}};
    // Written only for bands of several columns, so that a one-column
    // layout is stored exactly as before the columns existed.
    if (band.columns > 1) {
        object.insert("columns", band.columns);
        object.insert("columnWidth", band.columnWidthMm);
    }
    return object;
}

// A value that is absent or not an object reads as an empty object, which gives a valid band of
// height 0 without elements. Callers can therefore pass a missing key straight in.
bool bandFromJson(const QJsonValue& value, ReportBand* band, QString* error)
{
    const QJsonObject object = value.toObject();
    ReportBand read;
    read.heightMm = object.value("height").toDouble();
    // toInt gives its fallback for anything but a whole number, so a missing count and 2.5 both
    // become one column. A stored 0 is a whole number and is caught by the check below.
    read.columns = object.value("columns").toInt(1);
    read.columnWidthMm = object.value("columnWidth").toDouble(0);
    if (read.columns < 1 || read.columnWidthMm < 0) {
        *error = QStringLiteral("colunas da faixa inválidas");
        return false;
    }
    // Elements keep their stored order, since the editor addresses them by their index in this
    // list. One bad element fails the whole band.
    for (const QJsonValue& element : object.value("elements").toArray()) {
        ReportElement readElement;
        if (!elementFromJson(element.toObject(), &readElement, error))
            return false;
        read.elements.push_back(std::move(readElement));
    }
    *band = std::move(read);
    return true;
}

QJsonObject pageToJson(const ReportPageSetup& page)
{
    return {
        {"width", page.widthMm},
        {"height", page.heightMm},
        {"orientation", nameOf(kOrientations, page.orientation)},
        {"marginLeft", page.marginLeftMm},
        {"marginTop", page.marginTopMm},
        {"marginRight", page.marginRightMm},
        {"marginBottom", page.marginBottomMm},
    };
}

bool pageFromJson(const QJsonObject& object, ReportPageSetup* page, QString* error)
{
    // Starts from the defaults of ReportPageSetup, so an empty object gives the default page.
    ReportPageSetup read;
    if (!readEnum(object, "orientation", kOrientations, &read.orientation, error))
        return false;
    read.widthMm = object.value("width").toDouble(read.widthMm);
    read.heightMm = object.value("height").toDouble(read.heightMm);
    read.marginLeftMm = object.value("marginLeft").toDouble(read.marginLeftMm);
    read.marginTopMm = object.value("marginTop").toDouble(read.marginTopMm);
    read.marginRightMm = object.value("marginRight").toDouble(read.marginRightMm);
    read.marginBottomMm = object.value("marginBottom").toDouble(read.marginBottomMm);
    // Only a stored width or height of zero or less is refused here; the margins are taken as they
    // come.
    if (read.widthMm <= 0 || read.heightMm <= 0) {
        *error = QStringLiteral("tamanho de página inválido");
        return false;
    }
    *page = read;
    return true;
}

QJsonObject subReportToJson(const ReportSubReport& subReport)
{
    return {{"source", subReport.source},           {"masterField", subReport.masterField},
            {"detailField", subReport.detailField}, {"header", bandToJson(subReport.header)},
            {"detail", bandToJson(subReport.detail)}, {"summary", bandToJson(subReport.summary)}};
}

bool subReportFromJson(const QJsonObject& object, ReportSubReport* subReport, QString* error)
{
    ReportSubReport read;
    read.source = object.value("source").toString();
    read.masterField = object.value("masterField").toString();
    read.detailField = object.value("detailField").toString();
    // The source is the one text a sub-report must have: its rows are looked up by this name.
    if (read.source.isEmpty()) {
        *error = QStringLiteral("sub-relatório sem fonte de dados");
        return false;
    }
    // Comparing the two isEmpty() results is an exclusive or. Both fields filled is a link and
    // both empty means every row of the source, but "CODE" on one side with nothing on the other
    // is refused.
    if (read.masterField.isEmpty() != read.detailField.isEmpty()) {
        *error = QStringLiteral("ligação do sub-relatório \"%1\" incompleta").arg(read.source);
        return false;
    }
    if (!bandFromJson(object.value("header"), &read.header, error) ||
        !bandFromJson(object.value("detail"), &read.detail, error) ||
        !bandFromJson(object.value("summary"), &read.summary, error))
        return false;
    *subReport = std::move(read);
    return true;
}

} // namespace

QByteArray ReportLayout::toJson() const
{
    // The array keeps the order of `groups`, outermost first; the nesting is stored nowhere else.
    QJsonArray groupArray;
    for (const ReportGroup& group : groups)
        groupArray.append(QJsonObject{
            {"field", group.field}, {"header", bandToJson(group.header)}, {"footer", bandToJson(group.footer)}});
    // QJsonObject sorts its keys, so the order written here does not show in the text. The format
    // number is what fromJson checks before it reads anything else from the object.
    QJsonObject root{
        {"format", 1},
        {"name", name},
        {"page", pageToJson(page)},
        {"pageHeader", bandToJson(pageHeader)},
        {"title", bandToJson(title)},
        {"groups", groupArray},
        {"detail", bandToJson(detail)},
        {"summary", bandToJson(summary)},
        {"pageFooter", bandToJson(pageFooter)},
    };
    // Written only when there are sub-reports, so that a layout without
    // them is stored exactly as before they existed.
    if (!subReports.empty()) {
        QJsonArray subReportArray;
        for (const ReportSubReport& subReport : subReports)
            subReportArray.append(subReportToJson(subReport));
        root.insert("subReports", subReportArray);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ReportStatus ReportLayout::fromJson(const QByteArray& json, ReportLayout* layout)
{
    const auto fail = [](const QString& why) {
        return ReportStatus::failure(QStringLiteral("Layout de relatório inválido: ") + why);
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    // Valid JSON may also be an array at the top, which parses without error but has no keys to
    // read.
    if (!document.isObject())
        return fail(QStringLiteral("o texto não é um objeto JSON"));
    const QJsonObject root = document.object();
    // An absent format, or one stored as the string "1", converts to 0 and is refused like any
    // other number.
    if (root.value("format").toInt() != 1)
        return fail(QStringLiteral("formato desconhecido"));

    ReportLayout read;
    QString error;
    read.name = root.value("name").toString();
    if (!pageFromJson(root.value("page").toObject(), &read.page, &error) ||
        !bandFromJson(root.value("pageHeader"), &read.pageHeader, &error) ||
        !bandFromJson(root.value("title"), &read.title, &error) ||
        !bandFromJson(root.value("detail"), &read.detail, &error) ||
        !bandFromJson(root.value("summary"), &read.summary, &error) ||
        !bandFromJson(root.value("pageFooter"), &read.pageFooter, &error))
        return fail(error);
    // An absent "groups" gives an empty array and the loop does not run. The same holds for
    // "subReports" below, which toJson leaves out when there are none.
    for (const QJsonValue& value : root.value("groups").toArray()) {
        const QJsonObject object = value.toObject();
        ReportGroup group;
        group.field = object.value("field").toString();
        if (!bandFromJson(object.value("header"), &group.header, &error) ||
            !bandFromJson(object.value("footer"), &group.footer, &error))
            return fail(error);
        read.groups.push_back(std::move(group));
    }
    for (const QJsonValue& value : root.value("subReports").toArray()) {
        ReportSubReport subReport;
        if (!subReportFromJson(value.toObject(), &subReport, &error))
            return fail(error);
        read.subReports.push_back(std::move(subReport));
    }
    *layout = std::move(read);
    return ReportStatus::success();
}

} // namespace pdv
