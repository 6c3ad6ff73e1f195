/*
 * Judges a note against the authority's business rules and gives the outcome of the first one
 * broken. firstBroken reads the note's fields once, has the helpers add up its lines and payments
 * in whole cents, and lists each rule's code beside whether it is broken. The first broken code is
 * then looked up through rule in table, which supplies the text of the answer. The only settings
 * that change a verdict are the states that require the technical responsible's group; the time of
 * reception comes in as an argument, so no clock is read here.
 */
#include "sefaz/SefazBusinessRules.h"

#include "platform/nfe/NfeAccessKey.h"
#include "platform/text/TaxpayerNumbers.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace pdv::test {

namespace {

using Element = NfeWebServiceXml::Element;

// Compared character by character with the first line's description, so a change of case, spacing
// or dash makes rule 373 reject consumer notes in the test environment.
const QString kHomologationDescription =
    QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
// NFC-e is issued in real time: the manual allows five minutes between the
// issue and the reception, and five more for clocks that disagree.
constexpr qint64 kLateSeconds = 5 * 60;
// Used in both directions: a date may lie this far in the future (558, 703), and the same margin
// is added to kLateSeconds for 704, which makes 600 seconds in all.
constexpr qint64 kClockToleranceSeconds = 5 * 60;
// Thirty days in seconds, 2592000; rule 228 adds no clock tolerance to it.
constexpr qint64 kVeryLateSeconds = 30 * 24 * 3600;

// The amount of a money field in cents ("10.00" -> 1000); 0 when missing.
qint64 cents(const QString& text)
{
    // Rounding is needed because binary fractions fall short: 0.29 * 100 is 28.999999999999996,
    // which a plain cast would cut to 28. Whole cents let the rules compare sums with == and !=.
    return text.isEmpty() ? 0 : std::llround(text.toDouble() * 100.0);
}

// Gives the note's lines in document order; the rules on the first line rely on that order.
QList<Element> lines(const Element& info)
{
    return info.children(QStringLiteral("det"));
}

// The tax-situation group inside imposto/ICMS (ICMS00, ICMSSN102, ...).
Element icmsGroup(const Element& line)
{
    // The group's name changes with the tax situation, so it is taken by position and its fields
    // can be read without knowing which group it is.
    return line.child(QStringLiteral("imposto/ICMS")).firstChild();
}

// The tax reform's group of a line with values (gIBSCBS); null when the
// line carries none.
Element ibsCbsGroup(const Element& line)
{
    return line.child(QStringLiteral("imposto/IBSCBS/gIBSCBS"));
}

// The sum of one value of gIBSCBS over every line (the reform's totals know
// no indTot exception).
qint64 sumOfIbsCbs(const Element& info, const QString& path)
{
    // Unlike sumOfLines, this does not look at indTot, so a line left out of the product total
    // still counts here.
    qint64 sum = 0;
    for (const Element& line : lines(info))
        sum += cents(ibsCbsGroup(line).text(path));
    return sum;
}

// Whether some line's rate at `path` differs from the rate the law sets for
// the year of issue; years the law has not fixed yet are not checked.
bool rateDiffers(const Element& info, const QString& path, int year, const std::function<std::optional<double>(int)>& rateOf)
{
    // The year is settled before the lines are read: without an expected rate no line can break
    // the rule.
    const std::optional<double> expected = rateOf(year);
    if (!expected)
        return false;
    for (const Element& line : lines(info)) {
        const Element group = ibsCbsGroup(line);
        // Rates are compared as whole ten-thousandths, so "0.05" and "0.0500" both become 500 and
        // match. A line without the group is passed over, but a group whose rate is empty reads as
        // 0 and differs from any expected rate other than zero.
        if (!group.isNull() && std::llround(group.text(path).toDouble() * 10000) != std::llround(*expected * 10000))
            return true;
    }
    return false;
}

// The sum of one value over the lines; `read` gives a line's text.
qint64 sumOfLines(const Element& info, const std::function<QString(const Element&)>& read)
{
    qint64 sum = 0;
    for (const Element& line : lines(info)) {
        // A line marked indTot 0 is left out of every total added up here, taxes and discounts
        // included. With lines of 10.00 and 5.00, the second marked 0, the sum is 1000 cents. A
        // missing indTot counts as included.
        if (line.text(QStringLiteral("prod/indTot")) == QLatin1String("0"))
            continue;
        sum += cents(read(line));
    }
    return sum;
}

// Builds a reader for one field of a line's prod group, to be passed to sumOfLines. The path is
// captured by value because the returned function outlives this call.
std::function<QString(const Element&)> productField(const char* name)
{
    const QString path = QStringLiteral("prod/") + QLatin1String(name);
    return [path](const Element& line) { return line.text(path); };
}

// The same kind of reader for a field of the line's ICMS group. A field that the group of that tax
// situation does not have adds 0 to the sum.
std::function<QString(const Element&)> icmsField(const char* name)
{
    const QString field = QLatin1String(name);
    return [field](const Element& line) { return icmsGroup(line).text(field); };
}

// A numeric code the authorities take as guessable: the document number or
// a trivial sequence.
bool trivialCode(const QString& cNF, const QString& nNF)
{
    static const QSet<int> trivial = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                                      77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                                      56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
    // Comparing numbers instead of text drops leading zeros, so cNF "00000123" equals nNF "123",
    // and "01234567" matches the entry 1234567. A text that is not a number becomes 0, which is in
    // the set too.
    const int code = cNF.toInt();
    return code == nNF.toInt() || trivial.contains(code);
}

// What the note says of its payments, in cents, added up over all its pag groups. changeGiven
// records that vTroco is present, even at 0.00, since rule 866 asks about presence and rule 869
// about the amount.
struct Payments {
    qint64 paid = 0;
    qint64 change = 0;
    bool changeGiven = false;
    bool withoutPayment = false;  // tPag 90
};

Payments paymentsOf(const Element& info)
{
    Payments payments;
    for (const Element& pag : info.children(QStringLiteral("pag"))) {
        // Both layouts end in one list of entries: detPag when there are some, otherwise pag
        // itself, so the loop below need not know the layout.
        QList<Element> entries = pag.children(QStringLiteral("detPag"));
        if (entries.isEmpty())
            entries << pag;  // 3.10: tPag and vPag in pag itself
        for (const Element& entry : entries) {
            payments.paid += cents(entry.text(QStringLiteral("vPag")));
            // One entry with tPag 90 is enough to set this for the whole note, whatever the other
            // entries say.
            payments.withoutPayment |= entry.text(QStringLiteral("tPag")) == QLatin1String("90");
        }
        const Element change = pag.child(QStringLiteral("vTroco"));
        // Read from pag and not from its entries, so change is counted once per pag however many
        // detPag it holds.
        payments.changeGiven |= !change.isNull();
        payments.change += cents(change.text());
    }
    return payments;
}

} // namespace

// Holds the code, answer text and source of each rule. Built on the first call and kept for the
// whole run, so the returned reference stays valid. The order here does not decide which rule
// answers; that is the order of the checks in firstBroken. A code added there needs an entry here,
// or its answer would lack its code and text.
const QList<SefazRule>& SefazBusinessRules::table()
{
    static const QList<SefazRule> rules = {
        {253, QStringLiteral("Rejeicao: Digito Verificador da chave de acesso composta invalida"),
         QStringLiteral("MOC 7.0 Anexo I, A03 Id / B23 cDV (modulo 11; caracteres do CNPJ alfanumerico pelo codigo "
                        "ASCII - 48, NT Conjunta 2025.001)")},
        {266, QStringLiteral("Rejeicao: Serie utilizada nao permitida no Web Service"),
         QStringLiteral("MOC 7.0 Anexo I, B07 serie (0-889; 890-899 avulsa, 900-999 SCAN/SVC)")},
        {714, QStringLiteral("Rejeicao: NFC-e com opcao de contingencia invalida (tpEmis=2, 4 (a criterio da UF) ou 5)"),
         QStringLiteral("MOC 7.0 Anexo I, B22 tpEmis; NT 2013.005 (NFC-e: normal ou contingencia off-line)")},
        {556, QStringLiteral("Rejeicao: Justificativa de entrada em contingencia nao deve ser informada para tipo de "
                             "emissao normal"),
         QStringLiteral("MOC 7.0 Anexo I, B28-B29 dhCont/xJust")},
        {557, QStringLiteral("Rejeicao: A Justificativa de entrada em contingencia deve ser informada"),
         QStringLiteral("MOC 7.0 Anexo I, B28-B29 dhCont/xJust")},
        {558, QStringLiteral("Rejeicao: Data de entrada em contingencia posterior a data de recebimento"),
         QStringLiteral("MOC 7.0 Anexo I, B28 dhCont")},
        {703, QStringLiteral("Rejeicao: Data-Hora de Emissao posterior ao horario de recebimento"),
         QStringLiteral("MOC 7.0 Anexo I, B09 dhEmi (tolerancia de 5 minutos)")},
        {704, QStringLiteral("Rejeicao: NFC-e com Data-Hora de emissao atrasada"),
         QStringLiteral("MOC 7.0 Anexo I, B09 dhEmi (NFC-e tpEmis=1, atraso acima de 5 minutos)")},
        {228, QStringLiteral("Rejeicao: Data de Emissao muito atrasada"),
         QStringLiteral("MOC 7.0 Anexo I, B09 dhEmi (mais de 30 dias)")},
        {897, QStringLiteral("Rejeicao: Codigo numerico em formato invalido"),
         QStringLiteral("MOC 7.0 Anexo I, B03 cNF (igual a nNF ou sequencia trivial); NT 2019.001")},
        {207, QStringLiteral("Rejeicao: CNPJ do emitente invalido"),
         QStringLiteral("MOC 7.0 Anexo I, C02 CNPJ (digitos verificadores; CNPJ alfanumerico, IN RFB 2.229/2024)")},
        {208, QStringLiteral("Rejeicao: CNPJ do destinatario invalido"),
         QStringLiteral("MOC 7.0 Anexo I, E02 CNPJ (digitos verificadores; CNPJ alfanumerico, IN RFB 2.229/2024)")},
        {725, QStringLiteral("Rejeicao: NFC-e com CFOP invalido"),
         QStringLiteral("MOC 7.0 Anexo I, I08 CFOP (NFC-e: operacao interna, grupo 5)")},
        {733, QStringLiteral("Rejeicao: CFOP de operacao interna e idDest diferente de 1"),
         QStringLiteral("MOC 7.0 Anexo I, I08 CFOP x B11a idDest")},
        {729, QStringLiteral("Rejeicao: NFC-e com informacao da IE do destinatario"),
         QStringLiteral("MOC 7.0 Anexo I, E16a indIEDest (NFC-e: 9, sem IE) e E17 IE")},
        {373, QStringLiteral("Rejeicao: Descricao do primeiro item diferente de NOTA FISCAL EMITIDA EM AMBIENTE DE "
                             "HOMOLOGACAO - SEM VALOR FISCAL"),
         QStringLiteral("MOC 7.0 Anexo I, I04 xProd (NFC-e, tpAmb=2)")},
        {1036, QStringLiteral("Rejeicao: Aliquota do IBS do Municipio invalida"),
         QStringLiteral("NT 2025.002-RTC v1.30, UB40 pIBSMun (0% em 2025 e 2026, 0,05% em 2027 e 2028)")},
        {1037, QStringLiteral("Rejeicao: Aliquota da CBS invalida"),
         QStringLiteral("NT 2025.002-RTC v1.30, UB59 pCBS (0,9% em 2025 e 2026)")},
        {531, QStringLiteral("Rejeicao: Total da BC ICMS difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W03 vBC")},
        {532, QStringLiteral("Rejeicao: Total do ICMS difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W04 vICMS")},
        {533, QStringLiteral("Rejeicao: Total da BC ICMS-ST difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W05 vBCST")},
        {534, QStringLiteral("Rejeicao: Total do ICMS-ST difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W06 vST")},
        {564, QStringLiteral("Rejeicao: Total do Produto / Servico difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W07 vProd")},
        {535, QStringLiteral("Rejeicao: Total do Frete difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W08 vFrete")},
        {536, QStringLiteral("Rejeicao: Total do Seguro difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W09 vSeg")},
        {537, QStringLiteral("Rejeicao: Total do Desconto difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W10 vDesc")},
        {538, QStringLiteral("Rejeicao: Total do IPI difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W12 vIPI")},
        {604, QStringLiteral("Rejeicao: Total do vOutro difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W15 vOutro")},
        {610, QStringLiteral("Rejeicao: Total da NF difere do somatorio dos Valores compoe o valor Total da NF"),
         QStringLiteral("MOC 7.0 Anexo I, W16 vNF = vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg + "
                        "vOutro + vII + vIPI + vIPIDevol")},
        {685, QStringLiteral("Rejeicao: Total do Valor Aproximado dos Tributos difere do somatorio dos itens"),
         QStringLiteral("MOC 7.0 Anexo I, W16a vTotTrib (NT 2013.003)")},
        {1080, QStringLiteral("Rejeicao: Total de IBS UF difere da soma dos itens"),
         QStringLiteral("NT 2025.002-RTC v1.30, W41 vIBSUF = soma de UB35 vIBSUF dos itens")},
        {1091, QStringLiteral("Rejeicao: Total de CBS difere da soma dos itens"),
         QStringLiteral("NT 2025.002-RTC v1.30, W56 vCBS = soma de UB67 vCBS dos itens")},
        {899, QStringLiteral("Rejeicao: Informado incorretamente o campo meio de pagamento"),
         QStringLiteral("MOC 7.0 Anexo I, YA02 tPag (NFC-e sem tPag=90); NT 2016.002")},
        {865, QStringLiteral("Rejeicao: Total dos pagamentos menor que o total da nota"),
         QStringLiteral("MOC 7.0 Anexo I, YA03 vPag; NT 2016.002")},
        {866, QStringLiteral("Rejeicao: Ausencia de troco quando o valor dos pagamentos informados for maior que o "
                             "total da nota"),
         QStringLiteral("MOC 7.0 Anexo I, YA09 vTroco; NT 2016.002")},
        {869, QStringLiteral("Rejeicao: Valor do troco incorreto"),
         QStringLiteral("MOC 7.0 Anexo I, YA09 vTroco = soma de vPag - vNF; NT 2016.002")},
        {972, QStringLiteral("Rejeicao: Obrigatoria as informacoes do responsavel tecnico"),
         QStringLiteral("NT 2018.005, grupo ZD infRespTec (obrigatorio a criterio da UF)")},
    };
    return rules;
}

// Searches the table from the top and returns a copy; an unknown code gives an empty rule instead
// of an error.
SefazRule SefazBusinessRules::rule(int code)
{
    for (const SefazRule& rule : table()) {
        if (rule.code == code)
            return rule;
    }
    return {};
}

// Replaces the earlier set instead of adding to it, and also drops the setting that covers all
// states, which would otherwise override the set. An empty set therefore turns rule 972 off for
// every state.
void SefazBusinessRules::setStatesRequiringTechnicalResponsible(const QSet<QString>& stateCodes)
{
    m_technicalResponsibleStates = stateCodes;
    m_allStatesRequireTechnicalResponsible = false;
}

// Returns nullopt when no rule is broken. Every condition is worked out before the first broken
// one is picked, so each must cope with missing fields even when an earlier rule has already
// failed.
std::optional<SefazOutcome> SefazBusinessRules::firstBroken(const Element& note, const QDateTime& received) const
{
    const Element info = note.child(QStringLiteral("infNFe"));
    const Element ide = info.child(QStringLiteral("ide"));
    const bool consumerNote = ide.text(QStringLiteral("mod")) == QLatin1String("65");
    const QString tpEmis = ide.text(QStringLiteral("tpEmis"));
    // An unreadable date gives an invalid QDateTime, for which secsTo returns 0. Rules 704 and 228
    // then stay quiet, and 703 catches the note by testing isValid.
    const QDateTime issued = QDateTime::fromString(ide.text(QStringLiteral("dhEmi")), Qt::ISODate);
    const QDateTime contingency = QDateTime::fromString(ide.text(QStringLiteral("dhCont")), Qt::ISODate);
    // Either sign of contingency counts: the xJust element, even if empty, or a readable dhCont.
    // Rule 556 forbids both under normal issue.
    const bool contingencyEntry = !ide.child(QStringLiteral("xJust")).isNull() || contingency.isValid();
    const int series = ide.text(QStringLiteral("serie")).toInt();
    const Element total = info.child(QStringLiteral("total/ICMSTot"));
    // value(0) gives a default Element when the note has no lines, where indexing would fail. CFOP
    // and description are judged on this line alone.
    const Element firstLine = lines(info).value(0);
    const QString cfop = firstLine.text(QStringLiteral("prod/CFOP"));
    const Element dest = info.child(QStringLiteral("dest"));

    // Tells whether a field of ICMSTot differs from the sum of the lines, to the cent; a missing
    // total counts as 0. The line's field is read by a separate function because its name may
    // differ: the total's vST is matched with the lines' vICMSST.
    const auto totalDiffers = [&](const char* field, const std::function<QString(const Element&)>& read) {
        return cents(total.text(QLatin1String(field))) != sumOfLines(info, read);
    };
    const qint64 vNF = cents(total.text(QStringLiteral("vNF")));
    // Builds the expected vNF from the note's own totals, not from its lines; rules such as 564
    // and 537 tie those totals to the lines. With vProd 100.00, vDesc 10.00 and vFrete 5.00 the
    // result is 10000 - 1000 + 500 = 9500, so vNF must be 95.00.
    const qint64 formula = cents(total.text(QStringLiteral("vProd"))) - cents(total.text(QStringLiteral("vDesc")))
        - cents(total.text(QStringLiteral("vICMSDeson"))) + cents(total.text(QStringLiteral("vST")))
        + cents(total.text(QStringLiteral("vFCPST"))) + cents(total.text(QStringLiteral("vFrete")))
        + cents(total.text(QStringLiteral("vSeg"))) + cents(total.text(QStringLiteral("vOutro")))
        + cents(total.text(QStringLiteral("vII"))) + cents(total.text(QStringLiteral("vIPI")))
        + cents(total.text(QStringLiteral("vIPIDevol")));
    const Payments payments = paymentsOf(info);
    const Element reformTotals = info.child(QStringLiteral("total/IBSCBSTot"));
    // An unreadable issue date gives year 0, which would select the earliest rates, but rule 703
    // stands before the rate rules and answers first.
    const int year = issued.date().year();
    const bool layout400 = info.attribute(QStringLiteral("versao")) == QLatin1String("4.00");
    // Rule 972 can apply only to layout 4.00, and then only if all states require the group or the
    // note's own cUF is in the set.
    const bool responsibleRequired =
        layout400
        && (m_allStatesRequireTechnicalResponsible
            || m_technicalResponsibleStates.contains(ide.text(QStringLiteral("cUF"))));

    // Each rule in the order the manual's groups come (B ide, E dest,
    // I prod, W total, YA pag, ZD infRespTec); the first one broken answers.
    const QString key = info.attribute(QStringLiteral("Id")).mid(3);
    // Either CNPJ may be empty, and then its rule, 207 or 208, is not broken; the check digits are
    // tested only when there is a number.
    const QString issuerCnpj = info.text(QStringLiteral("emit/CNPJ"));
    const QString recipientCnpj = dest.text(QStringLiteral("CNPJ"));
    // The order is part of the behaviour, since a note with several faults gets the first code
    // listed. secsTo is negative for a date after reception: issued 12:10 and received 12:04 gives
    // -360, below -300, so 703 is broken. Issued 12:00 and received 12:11 gives 660, above 600, so
    // 704 is broken for a normal consumer note. For payments, 50.00 paid on a note of 47.30 needs
    // a vTroco of exactly 2.70: without it 866 answers, with another amount 869.
    const QList<std::pair<int, bool>> checks = {
        {253, key.size() != 44 || NfeAccessKey::checkDigit(key.left(43)) != key.right(1).toInt()},
        {266, series >= 890},
        {714, consumerNote && tpEmis != QLatin1String("1") && tpEmis != QLatin1String("9")},
        {556, tpEmis == QLatin1String("1") && contingencyEntry},
        {557, tpEmis != QLatin1String("1") && (ide.text(QStringLiteral("xJust")).size() < 15 || !contingency.isValid())},
        {558, contingency.isValid() && contingency.secsTo(received) < -kClockToleranceSeconds},
        {703, !issued.isValid() || issued.secsTo(received) < -kClockToleranceSeconds},
        {704, consumerNote && tpEmis == QLatin1String("1") && issued.secsTo(received) > kLateSeconds + kClockToleranceSeconds},
        {228, issued.secsTo(received) > kVeryLateSeconds},
        {897, trivialCode(ide.text(QStringLiteral("cNF")), ide.text(QStringLiteral("nNF")))},
        {207, !issuerCnpj.isEmpty() && !IsValidCnpj(issuerCnpj)},
        {208, !recipientCnpj.isEmpty() && !IsValidCnpj(recipientCnpj)},
        {725, consumerNote && !cfop.startsWith(u'5')},
        {733, (cfop.startsWith(u'5') || cfop.startsWith(u'1')) && ide.text(QStringLiteral("idDest")) != QLatin1String("1")},
        {729, consumerNote && !dest.isNull()
                  && (!dest.child(QStringLiteral("IE")).isNull()
                      || dest.text(QStringLiteral("indIEDest")) != QLatin1String("9"))},
        {373, consumerNote && ide.text(QStringLiteral("tpAmb")) == QLatin1String("2")
                  && firstLine.text(QStringLiteral("prod/xProd")) != kHomologationDescription},
        {1036, rateDiffers(info, QStringLiteral("gIBSMun/pIBSMun"), year, [](int y) -> std::optional<double> {
             // Years before 2026 share this zero rate, so a group on an older note is checked as
             // well.
             if (y <= 2026)
                 return 0.0;
             // Reached only for 2027 and 2028, as earlier years have already returned.
             if (y <= 2028)
                 return 0.05;
             // No value switches the check off: from 2029 on, any municipal rate passes this rule.
             return std::nullopt;
         })},
        {1037, rateDiffers(info, QStringLiteral("gCBS/pCBS"), year,
                           [](int y) -> std::optional<double> { return y <= 2026 ? std::optional(0.9) : std::nullopt; })},
        {531, totalDiffers("vBC", icmsField("vBC"))},
        {532, totalDiffers("vICMS", icmsField("vICMS"))},
        {533, totalDiffers("vBCST", icmsField("vBCST"))},
        {534, totalDiffers("vST", icmsField("vICMSST"))},
        {564, totalDiffers("vProd", productField("vProd"))},
        {535, totalDiffers("vFrete", productField("vFrete"))},
        {536, totalDiffers("vSeg", productField("vSeg"))},
        {537, totalDiffers("vDesc", productField("vDesc"))},
        {538, totalDiffers("vIPI", [](const Element& line) { return line.text(QStringLiteral("imposto/IPI/IPITrib/vIPI")); })},
        {604, totalDiffers("vOutro", productField("vOutro"))},
        {610, vNF != formula},
        {685, !total.child(QStringLiteral("vTotTrib")).isNull()
                  && totalDiffers("vTotTrib", [](const Element& line) { return line.text(QStringLiteral("imposto/vTotTrib")); })},
        {1080, cents(reformTotals.text(QStringLiteral("gIBS/gIBSUF/vIBSUF")))
                   != sumOfIbsCbs(info, QStringLiteral("gIBSUF/vIBSUF"))},
        {1091, cents(reformTotals.text(QStringLiteral("gCBS/vCBS"))) != sumOfIbsCbs(info, QStringLiteral("gCBS/vCBS"))},
        {899, consumerNote && payments.withoutPayment},
        {865, !payments.withoutPayment && payments.paid < vNF},
        {866, payments.paid > vNF && !payments.changeGiven},
        {869, payments.changeGiven && payments.change != payments.paid - vNF},
        {972, responsibleRequired && info.child(QStringLiteral("infRespTec")).isNull()},
    };
    for (const auto& [code, broken] : checks) {
        if (broken) {
            // The list holds only codes and conditions; the wording comes from the table, so each
            // text is kept in one place.
            const SefazRule found = rule(code);
            return SefazOutcome{found.code, found.text};
        }
    }
    return std::nullopt;
}

} // namespace pdv::test
