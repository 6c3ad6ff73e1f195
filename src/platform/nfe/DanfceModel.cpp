/*
 * Gathers from an NFC-e document and its status what the receipt prints, and refuses when the
 * access key or a required QR code is missing. build() makes those checks before filling anything,
 * so a caller gets a whole model or none. The helpers put payment means, addresses and the
 * consumer into words, while amounts and dates stay typed for DanfceLayout. Absent data becomes an
 * empty string, a zero amount or an empty optional, and the layout leaves out many optional lines
 * on that basis.
 */
#include "platform/nfe/DanfceModel.h"

#include "platform/nfe/NfeFieldFormat.h"
#include "platform/nfe/NfeQrCodeAddresses.h"
#include "platform/text/TaxpayerNumbers.h"

#include <QRegularExpression>

namespace pdv {

namespace {

// The means of payment (tPag) in the words of the standard's table.
QString paymentMeans(const NfePayment& payment)
{
    // A code listed here ignores xPag. Any other code prints the document's own description, or
    // "Outros" when that is blank.
    switch (payment.tPag) {
    case 1: return QStringLiteral("Dinheiro");
    case 2: return QStringLiteral("Cheque");
    case 3: return QStringLiteral("Cartão de Crédito");
    case 4: return QStringLiteral("Cartão de Débito");
    case 5: return QStringLiteral("Crédito Loja");
    case 10: return QStringLiteral("Vale Alimentação");
    case 11: return QStringLiteral("Vale Refeição");
    case 12: return QStringLiteral("Vale Presente");
    case 13: return QStringLiteral("Vale Combustível");
    case 15: return QStringLiteral("Boleto Bancário");
    case 16: return QStringLiteral("Depósito Bancário");
    case 17: return QStringLiteral("PIX");
    case 18: return QStringLiteral("Transferência Bancária");
    case 19: return QStringLiteral("Programa de Fidelidade");
    case 90: return QStringLiteral("Sem Pagamento");
    default:
        return payment.xPag.trimmed().isEmpty() ? QStringLiteral("Outros") : payment.xPag.trimmed();
    }
}

// "123.456.789-09"; other lengths as they are.
QString formattedCpf(const QString& digits)
{
    if (digits.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(digits.mid(0, 3), digits.mid(3, 3), digits.mid(6, 3), digits.mid(9, 2));
    return digits;
}

// The non-empty parts joined by ", ", the state after " - ".
QString addressLine(const NfeAddress& a)
{
    // Blank parts leave no stray comma: "Rua A", "10", no complement, "Centro", "Recife" and "PE"
    // give "Rua A, 10, Centro, Recife - PE". A state alone prints without the dash, and an address
    // with no parts gives an empty string, on which the layout drops the consumer's address line.
    QStringList parts;
    for (const QString& part : {a.xLgr, a.nro, a.xCpl, a.xBairro, a.xMun}) {
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    }
    QString line = parts.join(QStringLiteral(", "));
    if (!a.UF.trimmed().isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" - ")) + a.UF.trimmed();
    return line;
}

// Takes the first identification present, in the order CNPJ, CPF, foreign id, and then the name. A
// recipient with a CPF and no name gives "CONSUMIDOR - CPF 123.456.789-09"; one with neither
// identification nor name gives just "CONSUMIDOR".
QString consumerLine(const NfeRecipient& dest)
{
    QString id;
    const QString cnpj = NfeFieldFormat::cnpj(dest.CNPJ);
    const QString cpf = NfeFieldFormat::digits(dest.CPF);
    if (!cnpj.isEmpty())
        id = QStringLiteral("CNPJ ") + FormatCnpj(cnpj);
    else if (!cpf.isEmpty())
        id = QStringLiteral("CPF ") + formattedCpf(cpf);
    else if (!dest.idEstrangeiro.trimmed().isEmpty())
        id = QStringLiteral("Id. Estrangeiro ") + dest.idEstrangeiro.trimmed();
    QString line = QStringLiteral("CONSUMIDOR");
    for (const QString& part : {id, dest.xNome.trimmed()}) {
        if (!part.isEmpty())
            line += QStringLiteral(" - ") + part;
    }
    return line;
}

} // namespace

std::optional<DanfceModel> DanfceModel::build(const NfeDocument& document, const DanfceStatus& status,
                                              QString* error)
{
    // The error pointer may be null. It is written only on refusal, so callers must judge success
    // by the returned optional and not by the text.
    const auto refuse = [error](const QString& reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QString keyError;
    const std::optional<NfeAccessKey> key = document.accessKey(&keyError);
    if (!key)
        return refuse(QStringLiteral("DANFCe sem chave de acesso: ") + keyError);
    // Trimmed before the test, so a QR code of blanks counts as missing. A draft goes on with the
    // empty string.
    const QString qrCode = document.supplement ? document.supplement->qrCode.trimmed() : QString();
    if (qrCode.isEmpty() && !status.draft)
        return refuse(QStringLiteral("DANFCe sem o QR Code da NFC-e."));

    DanfceModel m;
    m.tradeName = document.issuer.xFant.trimmed();
    m.companyName = document.issuer.xNome.trimmed();
    m.cnpj = FormatCnpj(document.issuer.CNPJ);
    m.stateRegistration = document.issuer.IE.trimmed();
    m.address = addressLine(document.issuer.enderEmit);

    // Sums the payments as they are copied below, for working out the change.
    Currency paid;
    for (qsizetype i = 0; i < document.items.size(); ++i) {
        const NfeProduct& p = document.items[i].prod;
        // Items are numbered by position from 1. The values fill DanfceItem in the order of its
        // fields, so reordering that struct could swap neighbours of one type, such as total and
        // discount, without a compile error.
        m.items.append({int(i) + 1, p.cProd.trimmed(), p.xProd.trimmed(), p.qCom, p.uCom.trimmed(), p.vUnCom, p.vProd,
                        p.vDesc});
    }
    const NfeTotals& t = document.total;
    m.itemsTotal = t.vProd;
    m.discount = t.vDesc;
    m.additions = t.vFrete + t.vSeg + t.vOutro;
    m.amountDue = t.vNF;
    for (const NfePayment& payment : document.payments) {
        m.payments.append({paymentMeans(payment), payment.vPag});
        paid += payment.vPag;
    }
    // The document's own change wins. Otherwise it is the excess paid: 50.00 on a note of 42.30
    // gives 7.70. With neither, the field keeps its default and no change line is printed.
    if (document.change > Currency())
        m.change = document.change;
    else if (paid > t.vNF)
        m.change = paid - t.vNF;
    m.approximateTaxes = t.vTotTrib;
    // Both amounts stay unset unless the group is present and taxed, which is how the footer knows
    // to leave their lines out.
    if (t.ibsCbs && t.ibsCbs->taxed) {
        m.cbs = t.ibsCbs->vCBS;
        m.ibs = t.ibsCbs->vIBS;
    }

    const NfeIdentification& ide = document.ide;
    m.homologation = ide.tpAmb == static_cast<int>(NfeEnvironment::Homologation);
    m.contingency = ide.tpEmis == 9;
    // Each fallback runs only while the address is still blank. `homologation` must be set before
    // this point, because the last one chooses the environment by it.
    m.keyLookupUrl = status.keyLookupUrl.trimmed();
    if (m.keyLookupUrl.isEmpty() && document.supplement)
        m.keyLookupUrl = document.supplement->urlChave.trimmed();
    if (m.keyLookupUrl.isEmpty())
        m.keyLookupUrl = NfeQrCodeAddresses::keyLookupUrl(
            document.issuer.enderEmit.UF, m.homologation ? NfeEnvironment::Homologation : NfeEnvironment::Production);
    m.accessKey = key->text();

    if (document.dest) {
        m.consumer = consumerLine(*document.dest);
        m.consumerAddress = addressLine(document.dest->enderDest);
    } else {
        m.consumer = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
    }

    m.number = ide.nNF;
    m.series = ide.serie;
    m.issuedAt = ide.dhEmi;
    m.protocol = status.protocol.trimmed();
    m.authorisedAt = status.authorisedAt;
    m.qrCode = qrCode;
    // The document keeps line breaks of infCpl as "|" (NfeFieldFormat::text).
    for (const QString& line : document.infCpl.split(QRegularExpression(QStringLiteral("[|\\n]")))) {
        // Drops blank entries, so "A||B" gives the two lines "A" and "B".
        if (!line.trimmed().isEmpty())
            m.additionalInfo << line.trimmed();
    }
    return m;
}

// mid() stops at the end of the key, so a length that is not a multiple of four would leave a
// shorter last group, and an empty key gives an empty string.
QString DanfceModel::groupedAccessKey() const
{
    QStringList blocks;
    for (qsizetype i = 0; i < accessKey.size(); i += 4)
        blocks << accessKey.mid(i, 4);
    return blocks.join(u' ');
}

} // namespace pdv
