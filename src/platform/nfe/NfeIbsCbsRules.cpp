#include "platform/nfe/NfeIbsCbsRules.h"

#include "platform/text/CentRound.h"

#include <cmath>

namespace pdv {

namespace {

double effective(double rate, double reduction)
{
    return rate * (1.0 - reduction / 100.0);
}

// Rounded once, from the exact product, halves upward: rounding the
// four-place product again would move some halves by a cent.
Currency valueOf(Currency base, double percent)
{
    const double cents = double(qRound64(base.toDouble() * 100.0)) * percent / 100.0;
    return Currency::fromCents(qint64(std::floor(cents + 0.5 + 1e-9)));
}

} // namespace

bool NfeIbsCbsRules::appliesTo(int crt)
{
    return crt == 3;
}

bool NfeIbsCbsRules::isTaxed(const QString& cst)
{
    static const QStringList taxed{QStringLiteral("000"), QStringLiteral("200"), QStringLiteral("510"),
                                   QStringLiteral("515"), QStringLiteral("550")};
    return taxed.contains(cst.trimmed());
}

bool NfeIbsCbsRules::allowsReduction(const QString& cst)
{
    const QString code = cst.trimmed();
    return code == QLatin1String("200") || code == QLatin1String("515");
}

Currency NfeIbsCbsRules::base(const NfeItem& line)
{
    const NfeProduct& p = line.prod;
    Currency result = p.vProd - p.vDesc + p.vFrete + p.vSeg + p.vOutro - line.icms.vICMS;
    if (line.pis)
        result -= line.pis->value;
    if (line.cofins)
        result -= line.cofins->value;
    return result < Currency() ? Currency() : CentRound(result);
}

NfeIbsCbs NfeIbsCbsRules::group(const NfeItem& line, const IbsCbsClassification& classification,
                                const IbsCbsRates& rates)
{
    NfeIbsCbs g;
    g.CST = classification.cst.trimmed();
    g.cClassTrib = classification.classTrib.trimmed();
    g.taxed = isTaxed(g.CST);
    if (!g.taxed)
        return g;
    g.vBC = base(line);
    g.pIBSUF = rates.ibsState;
    g.pIBSMun = rates.ibsMunicipal;
    g.pCBS = rates.cbs;
    g.pRedAliq = allowsReduction(g.CST) ? classification.reductionPercent : 0.0;
    g.pAliqEfetUF = effective(g.pIBSUF, g.pRedAliq);
    g.pAliqEfetMun = effective(g.pIBSMun, g.pRedAliq);
    g.pAliqEfetCBS = effective(g.pCBS, g.pRedAliq);
    g.vIBSUF = valueOf(g.vBC, g.pAliqEfetUF);
    g.vIBSMun = valueOf(g.vBC, g.pAliqEfetMun);
    g.vIBS = g.vIBSUF + g.vIBSMun;
    g.vCBS = valueOf(g.vBC, g.pAliqEfetCBS);
    return g;
}

std::optional<NfeIbsCbsTotals> NfeIbsCbsRules::totals(const QList<NfeItem>& lines)
{
    std::optional<NfeIbsCbsTotals> result;
    for (const NfeItem& line : lines) {
        if (!line.ibsCbs)
            continue;
        if (!result)
            result.emplace();
        const NfeIbsCbs& g = *line.ibsCbs;
        if (!g.taxed)
            continue;
        result->taxed = true;
        result->vBCIBSCBS += g.vBC;
        result->vIBSUF += g.vIBSUF;
        result->vIBSMun += g.vIBSMun;
        result->vIBS += g.vIBS;
        result->vCBS += g.vCBS;
    }
    return result;
}

} // namespace pdv
