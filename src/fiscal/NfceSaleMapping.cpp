/*
 * Builds the NFC-e document from the current sale in one pass, stopping at the first thing that
 * prevents the issue. NfceSaleMapping::map hands the work to a Mapper, whose run() opens the
 * lists, places their cursors on the rows the sale refers to and fills m_document group by group.
 * The order matters: identification and transport read the issuer's address, the totals read the
 * finished lines, and the payments are checked against the totals. A step that fails leaves its
 * message in m_error, and run() returns that message without the partly filled document.
 */
#include "fiscal/NfceSaleMapping.h"

#include "fiscal/NfceIcmsMapping.h"
#include "fiscal/NfceItemMapping.h"
#include "fiscal/NfceIbsCbsClassification.h"
#include "fiscal/NfceNoteTotals.h"
#include "fiscal/NfcePaymentMapping.h"
#include "fiscal/NfceRecipientMapping.h"
#include "fiscal/NfceTransportMapping.h"
#include "fiscal/NfceWholeNumber.h"

#include "data/DataModules.h"
#include "data/DatasetFields.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/nfe/NfeStateTimeZone.h"
#include "platform/nfe/WebServiceAddresses.h"
#include "platform/text/CentRound.h"
#include "platform/text/Clock.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/TaxpayerNumbers.h"
#include "platform/text/TextRoutines.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcNfceMapping, "pdv.fiscal.mapping")

// The list is read when no window has opened it yet.
bool ensureOpen(Dataset& dataset)
{
    if (dataset.isActive() || dataset.open())
        return true;
    qCWarning(lcNfceMapping) << "cannot open" << dataset.name();
    return false;
}

// A null key counts as not found, without a search. On success the cursor stays on the row, and
// the field reads that follow depend on it.
bool locate(Dataset& dataset, const char* keyField, const QVariant& key)
{
    return !key.isNull() && dataset.locate(QString::fromLatin1(keyField), key);
}

// The authorities refuse a numeric code equal to the document number or one
// of the trivial sequences, as it guards the key against guessing.
bool acceptableCode(int code, int nNF)
{
    // Codes are compared as numbers, so 0 stands for 00000000 and 1234567 for the eight-digit
    // 01234567.
    static const int trivial[] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                                  77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                                  56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
    if (code == nNF)
        return false;
    for (const int t : trivial) {
        if (code == t)
            return false;
    }
    return true;
}

// Draws from 0 to 99999999, the range of the eight digits of cNF, and draws again when the value
// is refused. At most 21 of the 100 million values are refused, so the loop rarely runs twice. The
// code is part of the access key: mapping the same sale again practically always leads to another
// key.
int numericCode(int nNF)
{
    int code = 0;
    do {
        code = static_cast<int>(QRandomGenerator::system()->bounded(100000000u));
    } while (!acceptableCode(code, nNF));
    return code;
}

// Used for messages only: the amount passes through double here, while the checks compare Currency
// values.
QString reais(Currency amount)
{
    return QStringLiteral("R$ ") + FormatFloat(QStringLiteral("#,##0.00"), amount.toDouble());
}

// Holds the state of a single mapping. Each bool step returns false only after m_error has its
// message, set by the step itself or by the helper it passes m_error to; run() relies on this to
// tell the cashier why.
class Mapper {
public:
    Mapper(DataModules& modules, const NfceMappingOptions& options) : m_modules(modules), m_options(options) {}

    NfceMapping run();

private:
    // Every early exit of run() goes through here, so a refusal is logged and the partly filled
    // m_document is not handed out.
    NfceMapping refused(const QString& message) const
    {
        qCInfo(lcNfceMapping).noquote() << "mapping refused:" << message;
        return NfceMapping{std::nullopt, message};
    }
    void mapIdentification(const Dataset& sale, const Dataset& cfop, int nNF);
    bool mapIssuer(const Dataset& company, int crt);
    bool mapRecipient(const Dataset& sale, const Dataset& cfop);
    bool mapItems(const Dataset& sale, const Dataset& cfop, int crt);
    void spreadSaleDiscount(const Dataset& sale);
    bool addIbsCbs(const Dataset& sale, const QList<qint64>& productIds, int crt);
    bool mapTotals(const Dataset& sale);
    bool mapPayments(const Dataset& sale);

    DataModules& m_modules;
    NfceMappingOptions m_options;
    NfeDocument m_document;
    QString m_error;
};

// Needs mapIssuer to have run: cUF, the time zone of dhEmi and cMunFG come from the issuer's
// address. indPag is set later by mapPayments, which looks up the payment term.
void Mapper::mapIdentification(const Dataset& sale, const Dataset& cfop, int nNF)
{
    NfeIdentification& ide = m_document.ide;
    const QString issuerState = m_document.issuer.enderEmit.UF;
    const QString stateCode = WebServiceAddresses::stateCode(issuerState);
    // A state without a known code is written as -1 and does not stop the mapping.
    ide.cUF = stateCode.isEmpty() ? -1 : stateCode.toInt();
    ide.nNF = nNF;
    ide.cNF = numericCode(nNF);
    ide.natOp = QStringLiteral("VENDA AO CONSUMIDOR");
    ide.mod = 65;
    ide.serie = 1;
    ide.dhEmi = NfeStateTimeZone::inState(Clock::instance().now(), issuerState);
    ide.idDest = 1;
    ide.tpNF = text(cfop, "TP_NF") == QLatin1String("E") ? 0 : 1;
    ide.cMunFG = m_document.issuer.enderEmit.cMun;
    ide.tpImp = 4;
    switch (m_options.mode) {
    case NfceEmissionMode::Normal:
    case NfceEmissionMode::Scan:
        ide.tpEmis = 1;
        break;
    case NfceEmissionMode::OfflineContingency:
        ide.tpEmis = 9;
        // The clock is read once, so the start of the contingency and the issue carry the same
        // instant.
        ide.dhCont = ide.dhEmi;
        ide.xJust = NfceSaleMapping::contingencyReason();
        break;
    }
    // The enumerator's number is written as it is, so NfeEnvironment must keep the standard's
    // values.
    ide.tpAmb = static_cast<int>(m_options.environment);
    ide.finNFe = 1;
    ide.indFinal = 1;
    ide.indPres = NfceTransportMapping::issuerPaysFreight(sale) ? 0 : 1;
    ide.procEmi = 0;
    ide.verProc = m_options.programVersion;
}

bool Mapper::mapIssuer(const Dataset& company, int crt)
{
    NfeIssuer& issuer = m_document.issuer;
    NfeAddress& address = issuer.enderEmit;
    issuer.CNPJ = CnpjCharacters(text(company, "TX_CNPJ"));
    issuer.xNome = text(company, "TX_NOME");
    issuer.xFant = text(company, "TX_FANTASIA");
    address.xLgr = text(company, "TX_ENDERECO");
    address.nro = text(company, "NR_NUMERO");
    address.xCpl = text(company, "TX_COMPLEMENTO");
    address.xBairro = text(company, "TX_BAIRRO");
    // A city code that is not a number becomes 0, whereas such a CEP ends the mapping below.
    address.cMun = NfceWholeNumber(text(company, "CD_CIDADE")).value_or(0);
    address.xMun = text(company, "TX_CIDADE");
    address.UF = text(company, "TX_ESTADO");
    const QString postalCode = text(company, "TX_CEP");
    const std::optional<int> cep = NfceWholeNumber(DigitsOnly(postalCode));
    if (!cep) {
        m_error = QStringLiteral("O CEP da empresa emitente é inválido: \"%1\".").arg(postalCode);
        return false;
    }
    address.CEP = *cep;
    address.cPais = 1058;
    address.xPais = QStringLiteral("BRASIL");
    address.fone = text(company, "TX_TELEFONE");
    issuer.IE = DigitsOnly(text(company, "TX_IE"));
    issuer.CRT = crt;
    return true;
}

bool Mapper::mapRecipient(const Dataset& sale, const Dataset& cfop)
{
    const QVariant customerId = sale.value(QStringLiteral("ID_CLIENTE"));
    // A sale without a customer is a note to an unidentified consumer: dest stays empty and the
    // step succeeds.
    if (customerId.isNull())
        return true;
    Dataset& customers = m_modules.controller->tblClientes;
    if (!locate(customers, "ID_CLIENTE", customerId)) {
        m_error = QStringLiteral("O cliente da venda não foi encontrado no cadastro.");
        return false;
    }
    const bool foreign = isYes(cfop, "TP_IMPORTACAO");
    // Reads the row that locate has just selected; when nothing comes back, the message is already
    // in m_error.
    m_document.dest = NfceRecipientMapping::map(customers, foreign, &m_error);
    return m_document.dest.has_value();
}

bool Mapper::mapItems(const Dataset& sale, const Dataset& cfop, int crt)
{
    dtmStore& store = *m_modules.store;
    Dataset& items = store.tblVendasProdutos;
    Dataset& products = store.tblProdutos;
    const QString operation = text(cfop, "CD_CFOP");
    // An NFC-e is an operation inside the issuer's state: the authorities
    // refuse any other CFOP group whatever the customer's address.
    if (!DigitsOnly(operation).startsWith(u'5')) {
        m_error = QStringLiteral("O CFOP da venda (%1) não é de operação interna: a NFC-e só aceita CFOP iniciado "
                                 "por 5. Corrija o CFOP da venda; a nota não foi enviada.")
                      .arg(operation);
        return false;
    }
    const NfceItemContext context{operation, m_options.approximateTaxPercent, crt};
    const bool issuerPaysFreight = NfceTransportMapping::issuerPaysFreight(sale);
    int position = 0;
    // Grows in step with m_document.items, one id per line in the same order, because addIbsCbs
    // pairs the two by index.
    QList<qint64> productIds;
    for (bool more = items.first(); more; more = items.next()) {
        ++position;
        if (!locate(products, "ID_PRODUTO", items.value(QStringLiteral("ID_PRODUTO")))) {
            m_error = QStringLiteral("O produto do item %1 da venda (\"%2\") não foi encontrado na lista de produtos.")
                          .arg(position)
                          .arg(text(items, "TX_PRODUTO"));
            return false;
        }
        std::optional<NfeItem> line = NfceItemMapping::map(items, products, context, &m_error);
        if (!line)
            return false;
        // The whole freight goes on the first line, so the lines add up to the sale's freight with
        // no cents to share out.
        if (position == 1 && issuerPaysFreight)
            line->prod.vFrete = money(sale, "VL_FRETE");
        m_document.items.append(*line);
        productIds.append(items.field(QStringLiteral("ID_PRODUTO")).asInteger());
    }
    // This also protects the first() call below, which needs a list that is not empty.
    if (m_document.items.isEmpty()) {
        m_error = QStringLiteral("A venda não tem itens para a NFC-e.");
        return false;
    }
    // The discount is spread before the lines are rounded, and the IBS/CBS groups come last
    // because they are built from the finished line. Adding a discount after them would leave
    // groups that no longer match their lines.
    spreadSaleDiscount(sale);
    if (m_options.environment == NfeEnvironment::Homologation)
        m_document.items.first().prod.xProd = NfceSaleMapping::homologationDescription();
    NfceNoteTotals::roundLines(m_document.items);
    return addIbsCbs(sale, productIds, crt);
}

// Returns true without adding anything when the layout, the package or the regime does not call
// for the groups. The classification is read from the database only after these tests, so other
// notes do not depend on that read.
bool Mapper::addIbsCbs(const Dataset& sale, const QList<qint64>& productIds, int crt)
{
    if (m_options.layout != NfeLayout::V400 || !NfeSchemaPackages::carriesTaxReform(m_options.schemaPackage)
        || !NfeIbsCbsRules::appliesTo(crt))
        return true;
    const std::optional<NfceIbsCbsClassification> classification =
        NfceIbsCbsClassification::read(m_modules.sistema->connection(), &m_error);
    if (!classification)
        return false;
    const qint64 cfopId = sale.field(QStringLiteral("ID_CFOP")).asInteger();
    for (int i = 0; i < m_document.items.size(); ++i) {
        NfeItem& line = m_document.items[i];
        line.ibsCbs = NfeIbsCbsRules::group(line, classification->of(productIds.at(i), cfopId), m_options.ibsCbsRates);
    }
    return true;
}

void Mapper::spreadSaleDiscount(const Dataset& sale)
{
    // A discount that rounds to zero, or a negative one, leaves the lines as they are.
    const Currency discount = CentRound(money(sale, "VL_DESCONTO"));
    if (discount <= Currency())
        return;
    QList<Currency> bases;
    // The base is what is left of the line after its own discount: 10.00 with 1.00 off counts as
    // 9.00. If its share of the sale's discount is then 0.90, its vDesc becomes 1.90.
    for (const NfeItem& line : std::as_const(m_document.items))
        bases << CentRound(line.prod.vProd) - CentRound(line.prod.vDesc);
    const QList<Currency> shares = NfceNoteTotals::spread(bases, discount);
    for (int i = 0; i < shares.size(); ++i)
        m_document.items[i].prod.vDesc += shares.at(i);
}

bool Mapper::mapTotals(const Dataset& sale)
{
    m_document.total = NfceNoteTotals::of(m_document.items);
    const Currency saleTotal = CentRound(money(sale, "VL_TOTAL"));
    // The comparison is exact, with no tolerance: a sale of 50.00 whose lines give 49.99 is
    // refused. The message lists each component so the cashier can find the one that differs.
    if (saleTotal != m_document.total.vNF) {
        m_error = QStringLiteral("O total da venda (%1) difere do valor da NFC-e calculado pelos itens (%2: produtos "
                                 "%3, descontos %4, frete %5, ICMS ST %6, IPI %7). Confira os itens, o desconto e o "
                                 "frete da venda; a nota não foi enviada.")
                      .arg(reais(saleTotal), reais(m_document.total.vNF), reais(m_document.total.vProd),
                           reais(m_document.total.vDesc), reais(m_document.total.vFrete), reais(m_document.total.vST),
                           reais(m_document.total.vIPI));
        return false;
    }
    return true;
}

// Must run after mapTotals, since the payments are checked against total.vNF. Looking up the term
// also completes ide with indPag.
bool Mapper::mapPayments(const Dataset& sale)
{
    dtmStore& store = *m_modules.store;
    dtmController& controller = *m_modules.controller;
    Dataset& receivables = store.tblVendasRecebimentos;
    if (receivables.isEmpty()) {
        m_error = QStringLiteral("A venda não tem formas de pagamento lançadas: a NFC-e exige o pagamento. "
                                 "Lance o pagamento da venda; a nota não foi enviada.");
        return false;
    }
    Dataset& terms = controller.tblPrazosRecebimento;
    const bool termFound = locate(terms, "ID_PRAZORECEBIMENTO", sale.value(QStringLiteral("ID_PRAZORECEBIMENTO")));
    // A term that was not found is passed as null, as the cursor would otherwise be on a row
    // unrelated to the sale.
    m_document.ide.indPag = NfcePaymentMapping::paymentIndicator(termFound ? &terms : nullptr);
    m_document.payments =
        NfcePaymentMapping::payments(receivables, controller.tblFormasRecebimento, m_options.paymentCodes,
                                     m_options.layout);
    // Each payment is rounded before the sum, so the check uses the amounts the note will show.
    // Three receivables of 3.333 become 3.33 each and add up to 9.99, which does not match a note
    // of 10.00.
    for (NfePayment& payment : m_document.payments)
        payment.vPag = CentRound(payment.vPag);
    m_document.change =
        NfcePaymentMapping::placeChange(m_document.payments, CentRound(money(sale, "VL_TROCO")), m_options.layout);
    Currency paid;
    for (const NfePayment& payment : std::as_const(m_document.payments))
        paid += payment.vPag;
    // With 42.50 due in cash and 7.50 of change under layout 4.00, the payment becomes 50.00 and
    // 50.00 - 7.50 gives the note's 42.50. When no change is written, the payments alone must
    // equal the note's value.
    if (paid - m_document.change != m_document.total.vNF) {
        m_error = QStringLiteral("Os pagamentos da venda (%1, troco %2) não fecham com o valor da NFC-e (%3). "
                                 "Confira o pagamento da venda; a nota não foi enviada.")
                      .arg(reais(paid), reais(m_document.change), reais(m_document.total.vNF));
        return false;
    }
    return true;
}

// Checks everything the steps take for granted, then runs them in the order their data needs.
// Cursors placed here, such as those of the operation code and the carrier, must stay on their
// rows until the steps have read them.
NfceMapping Mapper::run()
{
    dtmStore* store = m_modules.store;
    dtmController* controller = m_modules.controller;
    dtmSistema* sistema = m_modules.sistema;
    if (!store || !controller || !sistema)
        return refused(QStringLiteral("Os dados da venda não estão disponíveis para gerar a NFC-e."));
    Dataset& sale = store->tblVendas;
    if (!sale.isActive() || sale.isEmpty())
        return refused(QStringLiteral("Não há venda atual para gerar a NFC-e."));
    // The sale is not in this list: it must already be open on the row to issue, since opening it
    // here would not tell which sale is meant.
    for (Dataset* list : {&store->tblVendasProdutos, &store->tblVendasRecebimentos, &store->tblProdutos,
                          &store->tblCfop, &store->tblTransportadoras, &store->tblConfiguracao,
                          &controller->tblClientes, &controller->tblFormasRecebimento,
                          &controller->tblPrazosRecebimento, &sistema->tblEmpresa}) {
        if (!ensureOpen(*list))
            return refused(QStringLiteral("Não foi possível ler os dados da venda para gerar a NFC-e."));
    }

    const QString number = text(sale, "CD_NFCE");
    const std::optional<int> nNF = NfceWholeNumber(number);
    if (!nNF)
        return refused(QStringLiteral("O número da NFC-e da venda é inválido: \"%1\".").arg(number));
    Dataset& company = sistema->tblEmpresa;
    // The issuer is the first row of the company list.
    if (!company.first())
        return refused(QStringLiteral("A empresa emitente não está cadastrada."));
    Dataset& cfop = store->tblCfop;
    if (!locate(cfop, "ID_CFOP", sale.value(QStringLiteral("ID_CFOP"))))
        return refused(QStringLiteral("O CFOP da venda não foi encontrado no cadastro."));
    // With no configuration row a null value is passed, and crtOf decides the regime for it.
    const int crt = NfceIcmsMapping::crtOf(
        store->tblConfiguracao.isEmpty() ? QVariant() : store->tblConfiguracao.value(QStringLiteral("TP_NFE_CRT")));

    // Comes first because the identification and the transport group both read the issuer's
    // address.
    if (!mapIssuer(company, crt))
        return refused(m_error);
    mapIdentification(sale, cfop, *nNF);
    if (!mapRecipient(sale, cfop))
        return refused(m_error);

    const int carrierId = sale.field(QStringLiteral("ID_TRANSPORTADORA")).asInteger();
    Dataset& carriers = store->tblTransportadoras;
    // An id of 0 means the sale has no carrier, so no row is looked up and the transport mapping
    // receives null.
    if (carrierId != 0 && !locate(carriers, "ID_TRANSPORTADORA", carrierId))
        return refused(QStringLiteral("A transportadora da venda não foi encontrada no cadastro."));
    m_document.transp = NfceTransportMapping::map(sale, carrierId != 0 ? &carriers : nullptr,
                                                  m_document.issuer.enderEmit.cMun);

    // The chain stops at the first failure, so each step can count on the one before: the totals
    // on complete lines, the payments on a checked vNF.
    if (!mapItems(sale, cfop, crt) || !mapTotals(sale) || !mapPayments(sale))
        return refused(m_error);
    m_document.infCpl = NfceSaleMapping::complementaryInformation();
    m_document.infRespTec = m_options.technicalResponsible;
    return NfceMapping{m_document, QString()};
}

} // namespace

// scanMenu is not taken from the settings and keeps its default of false.
NfceMappingOptions NfceMappingOptions::from(const NfceNoteSettings& settings, NfceEmissionMode mode)
{
    NfceMappingOptions options;
    options.mode = mode;
    options.environment = settings.environment;
    options.layout = settings.layout;
    options.approximateTaxPercent = settings.approximateTaxPercent;
    options.programVersion = settings.programVersion;
    options.paymentCodes = settings.paymentCodes;
    options.technicalResponsible = settings.technicalResponsible;
    options.schemaPackage = settings.schemaPackage;
    options.ibsCbsRates = settings.ibsCbsRates;
    return options;
}

NfceSaleMapping::NfceSaleMapping(DataModules& modules) : m_modules(modules) {}

NfceMapping NfceSaleMapping::map(const NfceMappingOptions& options)
{
    // A new Mapper for each call starts with an empty document and message, so nothing from an
    // earlier sale can reach this note.
    return Mapper(m_modules, options).run();
}

QString NfceSaleMapping::complementaryInformation()
{
    return QStringLiteral("Não permite aproveitamento de crédito de ICMS\n"
                          "PROCON - RUA DA AJUDA 5 - RJ - (21)151\n"
                          "ALERJ - RUA 1 DE MARCO S/N - RJ - (21)2588-1418");
}

QString NfceSaleMapping::contingencyReason()
{
    // The standard asks for at least 15 characters in xJust; this text has 17, so a shorter
    // wording could get the note refused.
    return QStringLiteral("Falha de conexão!");
}

QString NfceSaleMapping::homologationDescription()
{
    return QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
}

} // namespace pdv
