#include "SaleItemTaxes.h"

#include "platform/db/Dataset.h"
#include "platform/text/CentRound.h"

namespace pdv {

namespace {

// base x rate / 100, kept to four places.
Currency percentOf(Currency base, double rate)
{
    return base * (rate / 100.0);
}

// Two readings of the same fields are equal when every value is, a null
// differing from any number (0 included) and 18 meeting 18.0.
bool sameValues(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].isNull() != b[i].isNull())
            return false;
        if (!a[i].isNull() && a[i].toDouble() != b[i].toDouble())
            return false;
    }
    return true;
}

QVariantList values(const Dataset& ds, std::initializer_list<const char*> names)
{
    QVariantList out;
    for (const char* name : names)
        out << ds.field(QString::fromLatin1(name)).value();
    return out;
}

} // namespace

Currency SaleItemTaxes::Icms(Currency base, double rate)
{
    return CentRound(percentOf(base, rate));
}

Currency SaleItemTaxes::SubstitutionBase(Currency itemTotal, double margin)
{
    if (!(margin > 0))
        return Currency();
    return CentRound(percentOf(itemTotal, margin) + itemTotal);
}

Currency SaleItemTaxes::SubstitutionAmount(Currency base, double rate)
{
    return CentRound(percentOf(base, rate));
}

qint64 SaleItemTaxes::WholeQuantity(double quantity)
{
    const qint64 units = Currency::fromDouble(quantity).units();
    const qint64 whole = units / Currency::UnitsPerWhole; // towards zero
    const qint64 rest = units % Currency::UnitsPerWhole;  // same sign as units
    const qint64 half = Currency::UnitsPerWhole / 2;
    const qint64 magnitude = rest < 0 ? -rest : rest;
    const qint64 step = units < 0 ? -1 : 1;
    if (magnitude > half || (magnitude == half && whole % 2 != 0))
        return whole + step;
    return whole;
}

Currency SaleItemTaxes::ByKind(const QString& kind, Currency base, double rate, double quantity, Currency perUnit)
{
    if (kind == QLatin1String("P"))
        return CentRound(percentOf(base, rate));
    if (kind == QLatin1String("V"))
        return perUnit * static_cast<double>(WholeQuantity(quantity));
    return Currency();
}

QVariantList SaleItemTaxes::icmsSources(const Dataset& item)
{
    return values(item, {"PR_ICMS", "VL_ICMS_BC"});
}

QVariantList SaleItemTaxes::substitutionSources(const Dataset& item)
{
    return values(item, {"PR_ICMS_ST", "PR_ICMS_ST_MARGEM"});
}

void SaleItemTaxes::startEditing(const Dataset& item)
{
    m_icmsSources = icmsSources(item);
    m_substitutionSources = substitutionSources(item);
    m_following = true;
}

void SaleItemTaxes::rowChanged(Dataset& item)
{
    if (!m_following || m_writing || (item.state() != Dataset::State::Edit && item.state() != Dataset::State::Insert))
        return;
    m_writing = true;
    const QVariantList icms = icmsSources(item);
    if (!sameValues(icms, m_icmsSources)) {
        m_icmsSources = icms;
        item.field(QStringLiteral("VL_ICMS"))
            .setCurrency(Icms(item.field(QStringLiteral("VL_ICMS_BC")).asCurrency(),
                              item.field(QStringLiteral("PR_ICMS")).asFloat()));
    }
    const QVariantList substitution = substitutionSources(item);
    if (!sameValues(substitution, m_substitutionSources)) {
        m_substitutionSources = substitution;
        const Currency base = SubstitutionBase(item.field(QStringLiteral("VL_TOTAL")).asCurrency(),
                                               item.field(QStringLiteral("PR_ICMS_ST_MARGEM")).asFloat());
        item.field(QStringLiteral("VL_BASE_CALCULO_SUB")).setCurrency(base);
        item.field(QStringLiteral("VL_ICMS_ST"))
            .setCurrency(SubstitutionAmount(base, item.field(QStringLiteral("PR_ICMS_ST")).asFloat()));
    }
    m_writing = false;
}

void SaleItemTaxes::Calculate(Dataset& item)
{
    const double quantity = item.field(QStringLiteral("NR_QUANTIDADE")).asFloat();
    auto amount = [&](const char* kind, const char* base, const char* rate, const char* perUnit) {
        return ByKind(item.field(QString::fromLatin1(kind)).asString(), item.field(QString::fromLatin1(base)).asCurrency(),
                      item.field(QString::fromLatin1(rate)).asFloat(), quantity,
                      item.field(QString::fromLatin1(perUnit)).asCurrency());
    };
    item.field(QStringLiteral("VL_IPI")).setCurrency(amount("TP_IPI_CALCULO", "VL_IPI_BC", "PR_IPI", "VL_IPI_UNIDADE"));
    item.field(QStringLiteral("VL_PIS")).setCurrency(amount("TP_PIS_CALCULO", "VL_PIS_BC", "PR_PIS", "VL_PIS_UNIDADE"));
    item.field(QStringLiteral("VL_COFINS"))
        .setCurrency(amount("TP_COFINS_CALCULO", "VL_COFINS_BC", "PR_COFINS", "VL_COFINS_UNIDADE"));
}

} // namespace pdv
