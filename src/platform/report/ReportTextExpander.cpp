#include "ReportTextExpander.h"

#include "ReportValueKind.h"

#include "platform/text/DateText.h"
#include "platform/text/FormatFloat.h"

namespace pdv {

namespace {

bool isInteger(const QVariant& value)
{
    return IsReportNumber(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

} // namespace

QString ReportTextExpander::expand(const QString& text, const QString& picture,
                                   const ReportExpressionContext& context) const
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'[', at);
        if (open < 0) {
            out += QStringView(text).mid(at);
            break;
        }
        out += QStringView(text).mid(at, open - at);
        if (open + 1 < text.size() && text.at(open + 1) == u'[') {
            out += u'[';
            at = open + 2;
            continue;
        }
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0) {
            out += QStringView(text).mid(open);
            break;
        }
        out += evaluate(text.mid(open + 1, close - open - 1).trimmed(), picture, context);
        at = close + 1;
    }
    return out;
}

QString ReportTextExpander::evaluate(const QString& expression, const QString& picture,
                                     const ReportExpressionContext& context) const
{
    if (expression == QLatin1String("PAGE"))
        return QString::number(context.page);
    if (expression == QLatin1String("PAGES"))
        return QString::number(context.pages);
    if (expression == QLatin1String("DATE"))
        return FormatDate(context.printedAt.date(), m_settings);
    if (expression == QLatin1String("TIME"))
        return context.printedAt.time().toString(QStringLiteral("hh:mm:ss"));
    if (expression == QLatin1String("COUNT"))
        return QString::number(ReportDataPipeline::count(context.firstRow, context.lastRow));
    if (expression.startsWith(QLatin1String("SUM("), Qt::CaseInsensitive) && expression.endsWith(u')')) {
        const QString field = expression.mid(4, expression.size() - 5).trimmed();
        const Currency total = context.data ? context.data->sum(field, context.firstRow, context.lastRow) : Currency();
        return FormatFloat(picture, total, m_settings);
    }
    if (!context.data || context.row < 0)
        return {};
    return formatValue(context.data->value(context.row, expression), picture);
}

QString ReportTextExpander::formatValue(const QVariant& value, const QString& picture) const
{
    if (value.isNull())
        return {};
    if (isInteger(value) && picture.isEmpty())
        return QString::number(value.toLongLong());
    if (IsReportNumber(value))
        return FormatFloat(picture, value.toDouble(), m_settings);
    if (value.typeId() == QMetaType::QDate)
        return picture.isEmpty() ? FormatDate(value.toDate(), m_settings) : value.toDate().toString(picture);
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        if (!picture.isEmpty())
            return moment.toString(picture);
        // Dialect 1 gives every DATE column as a timestamp at midnight.
        return moment.time() == QTime(0, 0) ? FormatDate(moment.date(), m_settings)
                                            : FormatDateTime(moment, m_settings);
    }
    return value.toString();
}

} // namespace pdv
