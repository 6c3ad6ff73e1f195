/*
 * Builds the ICMS group of one note line from the product's codes and the item's amounts. crtOf()
 * turns the configured text into the regime number that map() expects. map() settles the CSOSN
 * first, the one step that can fail, then origin and CST, and lets substitution overwrite the CST
 * last. Nothing is kept between calls.
 */
#include "fiscal/NfceIcmsMapping.h"

#include "platform/db/Dataset.h"

namespace pdv {

namespace {

// Stored codes of the Simples Nacional and of the tax situation that the
// note carries as they are. Part of the fiscal layout: never renumber.
constexpr int kKnownCsosn[] = {101, 102, 103, 201, 202, 203, 300, 400, 500, 900};
const QStringList kKnownCst = {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"),
                               QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("41"),
                               QStringLiteral("45"), QStringLiteral("50"), QStringLiteral("51"),
                               QStringLiteral("60"), QStringLiteral("70"), QStringLiteral("80"),
                               QStringLiteral("81"), QStringLiteral("90")};

constexpr int kSimplesNacional = 1;
constexpr int kNormalRegime = 3;

// The CSOSN the product's code gives; empty for none, nullopt when the code
// is not a number.
std::optional<QString> csosnOf(const QString& stored)
{
    // For example, " 0102 " is read as 102 and gives "102", without the leading zero; "104" is a
    // number but not in the list and gives an empty text; "1A2" gives nullopt.
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return QString();
    bool numeric = false;
    const int code = text.toInt(&numeric);
    if (!numeric)
        return std::nullopt;
    for (const int known : kKnownCsosn) {
        if (code == known)
            return QString::number(code);
    }
    return QString();
}

} // namespace

int NfceIcmsMapping::crtOf(const QVariant& configuredCrt)
{
    // The comparison is on the exact text, so "03" is not taken for 3 and gives 1.
    const QString text = configuredCrt.toString().trimmed();
    if (text == QLatin1String("2") || text == QLatin1String("3"))
        return text.toInt();
    return kSimplesNacional;
}

std::optional<NfeIcms> NfceIcmsMapping::map(const Dataset& product, const Dataset& item, int crt, QString* error)
{
    NfeIcms icms;
    const bool substitution = item.field(QStringLiteral("VL_ICMS_ST")).asCurrency() > Currency();

    const QString storedCsosn = product.field(QStringLiteral("CD_CSOSN")).asString();
    // Checked under every regime: a CSOSN that is not a number fails the line even for CRT 3,
    // where it would not be written.
    const std::optional<QString> csosn = csosnOf(storedCsosn);
    if (!csosn) {
        if (error)
            *error = QStringLiteral("O produto \"%1\" tem CSOSN inválido: \"%2\".")
                         .arg(product.field(QStringLiteral("CD_PRODUTO")).asString(), storedCsosn);
        return std::nullopt;
    }
    if (crt == kSimplesNacional)
        icms.CSOSN = substitution ? QStringLiteral("202") : *csosn;

    const QString situation = product.field(QStringLiteral("CD_SITUACAO_TRIBUTARIA")).asString();
    icms.CST = QStringLiteral("00");
    // "060" gives origin 0 and CST "60"; "199" gives origin 1 and keeps "00", as "99" is not in
    // the list.
    if (situation.size() == 3) {
        icms.orig = situation.at(0).isDigit() ? situation.at(0).digitValue() : 0;
        if (kKnownCst.contains(situation.mid(1)))
            icms.CST = situation.mid(1);
    }

    // Must come after the product's codes, since it replaces the CST: "060" with VL_ICMS_ST of
    // 5.00 ends as CST "10". The origin read above stays.
    if (substitution) {
        icms.CST = QStringLiteral("10");
        icms.modBC = 0;
        icms.modBCST = 4;
        // Under CRT 1 and 2 both fields keep the defaults of NfeIcms.
        if (crt == kNormalRegime) {
            icms.pRedBCST = item.field(QStringLiteral("PR_ICMS_ST_REDUCAO")).asFloat();
            icms.pMVAST = item.field(QStringLiteral("PR_ICMS_ST_MARGEM")).asFloat();
        }
        icms.vBCST = item.field(QStringLiteral("VL_BASE_CALCULO_SUB")).asCurrency();
        icms.pICMSST = item.field(QStringLiteral("PR_ICMS_ST")).asFloat();
        icms.vICMSST = item.field(QStringLiteral("VL_ICMS_ST")).asCurrency();
    }
    return icms;
}

} // namespace pdv
