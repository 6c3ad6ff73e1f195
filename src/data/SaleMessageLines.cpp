#include "SaleMessageLines.h"

#include "DatasetFields.h"

#include "platform/db/Dataset.h"
#include "platform/text/Currency.h"
#include "platform/text/FormatFloat.h"

namespace pdv {

namespace {

const QString kPicture = QStringLiteral("#0.00");

bool needsQuotes(const QString& line)
{
    for (const QChar c : line) {
        if (c == u' ' || c == u',' || c == u'"' || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

QStringList SaleMessageLines::Build(const Dataset& configuration, const Dataset& sale)
{
    QStringList lines;
    lines << CurrentText(configuration, QStringLiteral("TX_NFE_MENSAGEM_1"));
    lines << CurrentText(configuration, QStringLiteral("TX_NFE_MENSAGEM_2"));

    if (isYes(configuration, "TP_NFE_TRIBUTOS")) {
        const double rate = CurrentValue(configuration, QStringLiteral("NR_NFE_TRIBUTOS")).toDouble();
        const Currency amount = sale.field(QStringLiteral("VL_TOTAL")).asCurrency() * rate / 100.0;
        lines << QStringLiteral("Val Aprox dos Tributos R$") + FormatFloat(kPicture, amount) + QStringLiteral(" (")
                     + FormatFloat(kPicture, rate) + QStringLiteral("%) - Fonte: IBPT ") + QChar(CR);
    }
    if (isYes(configuration, "TP_VENDAS_SIMPLES")) {
        lines << QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL NÃO GERA CRÉDITO "
                                "FISCAL DO ICMS E IPI")
                     + QChar(CR);
    }
    if (isYes(configuration, "TP_NFE_ISENTO"))
        lines << QStringLiteral("ISENÇÃO DE ICMS: CONFORME CONVÊNIO ICMS 126 DE 24/09/2010");

    const double creditRate = sale.field(QStringLiteral("PR_ICMS_CREDITO")).asFloat();
    if (creditRate > 0) {
        lines << QStringLiteral("PERMITE APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ ")
                     + FormatFloat(kPicture, sale.field(QStringLiteral("VL_ICMS_CREDITO")).asCurrency())
                     + QStringLiteral(" , ALÍQUOTA DE ") + FormatFloat(kPicture, creditRate)
                     + QStringLiteral("% NOS TERMOS DO ART. 23 DA LC 123/06.");
    }
    return lines;
}

QString SaleMessageLines::CommaText(const QStringList& lines)
{
    QStringList written;
    written.reserve(lines.size());
    for (const QString& line : lines) {
        if (!needsQuotes(line)) {
            written << line;
            continue;
        }
        QString quoted = line;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        written << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return written.join(QLatin1Char(','));
}

} // namespace pdv
