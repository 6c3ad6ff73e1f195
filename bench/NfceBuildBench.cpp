// The NFC-e of a sale of 30 items as the point of sale issues it: mapped
// from the sale in the store data module, written as XML, signed with the
// certificate from the store, given its QR code and validated against the
// official schema package (NfceNoteBuilder::build), in both layouts;
// beside the xmlsec1 command signing the same unsigned note in the same
// run. The command's figure includes starting a process and reading its
// files, which is what a program that signs through the command pays for
// each note; the printed ratios are the figures to quote.
//
// BM_FiscalFinish issues that sale's NFC-e as the sale screen does
// (NfceIssue::issue: status query, note built and signed, sent, the answer
// written back to the sale, the receipt printed to a file) against the
// local tax authority of the tests, which answers every request 300 ms
// late, as a distant authority does. It prints the exchanges one finish
// takes and its time: the status query and one synchronous send in layout
// 4.00; 3.10 sends the lot and queries its receipt.
//
// The shop database is made anew in the bench data folder at each run; the
// certificate is made once with the openssl command and kept. Without the
// schema packages beside the clone the benchmarks are skipped.

#include "BenchSupport.h"

#include "data/DataModules.h"
#include "data/DatabaseSchema.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "fiscal/NfceIssue.h"
#include "fiscal/NfceNoteBuilder.h"
#include "fiscal/NfceSaleMapping.h"
#include "platform/db/Connection.h"
#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/NfeXmlWriter.h"
#include "platform/settings/Paths.h"
#include "platform/ui/ConsoleDialogs.h"
#include "platform/ui/Dialogs.h"

#include "sefaz/LocalSefazCertificates.h"
#include "sefaz/LocalSefazServer.h"

#include <QLoggingCategory>

#include <map>
#include <memory>

namespace pdv::bench {
namespace {

constexpr int kItems = 30;
const QString kPassword = QStringLiteral("senha-do-benchmark");

NfeLayout layoutOf(const benchmark::State& state)
{
    return state.range(0) == 400 ? NfeLayout::V400 : NfeLayout::V310;
}

// The shop, its sale of 30 items, the certificate and, per layout, the
// unsigned note with the signature template the xmlsec1 command fills in.
class NfceBench {
public:
    static NfceBench& instance()
    {
        static NfceBench bench;
        return bench;
    }

    bool ready() const { return m_error.isEmpty() && m_firstMessage.isEmpty(); }
    QString error() const { return m_error.isEmpty() ? m_firstMessage : m_error; }
    DataModules& modules() { return m_modules; }
    QString folder() const { return m_folder; }
    QString certificateFile() const { return m_folder + QStringLiteral("/bench.crt.pem"); }
    QString schemasFolder() const
    {
        return QDir::cleanPath(QStringLiteral(PDV_SOURCE_DIR) + QStringLiteral("/../shared/nfe-schemas"));
    }
    // Makes the issued sale a waiting one again with the next NFC-e number,
    // so that the next finish issues a new note.
    bool nextSale()
    {
        Dataset& sale = m_store->tblVendas;
        return sale.edit() && sale.field(QStringLiteral("TP_SITUACAO")).setString(QStringLiteral("A"))
            && sale.field(QStringLiteral("CD_NFE_CHAVE")).clear()
            && sale.field(QStringLiteral("CD_NFCE")).setString(QString::number(++m_nfceNumber).rightJustified(5, u'0'))
            && sale.post();
    }
    const NfceNoteSettings& settings(NfeLayout layout) const { return m_settings.at(layout); }
    QStringList xmlsecSignArguments(NfeLayout layout) const
    {
        return {QStringLiteral("--sign"), QStringLiteral("--pkcs12"), m_pkcs12, QStringLiteral("--pwd"), kPassword,
                QStringLiteral("--id-attr:Id"), QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"),
                QStringLiteral("--output"), m_folder + QStringLiteral("/signed-by-xmlsec1.xml"), m_templates.at(layout)};
    }

private:
    NfceBench()
    {
        m_dialogs.shown = [this](const QString& text) {
            if (m_firstMessage.isEmpty())
                m_firstMessage = text;
        };
        Dialogs::setInstance(&m_dialogs);
        m_folder = dataFolder() + QStringLiteral("/nfce");
        QDir().mkpath(m_folder + QStringLiteral("/Certificados"));
        Paths::SetExeDir(m_folder + QLatin1Char('/'));
        const QString schemas = QDir::cleanPath(QStringLiteral(PDV_SOURCE_DIR) + QStringLiteral("/../shared/nfe-schemas"));
        if (!QDir(schemas).exists()) {
            m_error = QStringLiteral("the official schema packages are not at ") + schemas;
            return;
        }
        if (!makeCertificate() || !openShop())
            return;
        for (const NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
            NfceNoteSettings s;
            s.layout = layout;
            s.state = QStringLiteral("RJ");
            s.cscId = QStringLiteral("000001");
            s.csc = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123");
            s.certificateFolder = m_folder + QStringLiteral("/Certificados");
            s.certificateSerial = m_serial;
            s.certificatePassword = kPassword;
            s.schemasFolder = schemas + (layout == NfeLayout::V310 ? QStringLiteral("/PL_008i2") : QStringLiteral("/PL_009_V4"));
            s.approximateTaxPercent = 31.45;
            s.programVersion = QStringLiteral("1.0.0");
            m_settings[layout] = s;
            const NfceNote first = NfceNoteBuilder(s).build(m_modules, NfceEmissionMode::Normal);
            if (!first.ok()) {
                m_error = first.message + QStringLiteral(" / ") + first.detail;
                return;
            }
            if (!writeTemplate(layout))
                return;
        }
    }

    ~NfceBench()
    {
        m_store.reset();
        m_controller.reset();
        m_sistema.reset();
        Dialogs::setInstance(nullptr);
    }

    bool makeCertificate()
    {
        m_pkcs12 = m_folder + QStringLiteral("/Certificados/bench.pfx");
        if (!QFile::exists(m_pkcs12)) {
            const QString key = m_folder + QStringLiteral("/bench.key.pem");
            const QString certificate = m_folder + QStringLiteral("/bench.crt.pem");
            m_error = runCommand(QStringLiteral("openssl"),
                                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                  QStringLiteral("-out"), certificate, QStringLiteral("-days"), QStringLiteral("3650"),
                                  QStringLiteral("-subj"), QStringLiteral("/C=BR/CN=EMPRESA DE TESTE LTDA:11222333000181")});
            if (m_error.isEmpty())
                m_error = runCommand(QStringLiteral("openssl"),
                                     {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), key,
                                      QStringLiteral("-in"), certificate, QStringLiteral("-out"), m_pkcs12,
                                      QStringLiteral("-passout"), QStringLiteral("env:PDV_BENCH_PASSWORD")},
                                     kPassword);
            if (!m_error.isEmpty())
                return false;
        }
        const CertificateListing listing = CertificateStore(m_folder + QStringLiteral("/Certificados")).list(kPassword);
        if (listing.certificates.isEmpty()) {
            m_error = QStringLiteral("no certificate opens in ") + m_folder;
            return false;
        }
        m_serial = listing.certificates.first().serialNumber;
        return true;
    }

    // A fresh database with the company, the configuration, the operation
    // code, the cash payment and 30 products; the modules opened on it as
    // the main window opens them, and the sale rung up.
    bool openShop()
    {
        const QString path = m_folder + QStringLiteral("/nfce.fdb");
        QFile::remove(path);
        {
            ConnectionOptions options;
            options.databaseName = path;
            Connection c(options);
            if (!c.create() || !DatabaseSchema::createShopTables(c)) {
                m_error = QStringLiteral("cannot create ") + path + QStringLiteral(": ") + c.lastError().text();
                return false;
            }
        }
        m_sistema = std::make_unique<dtmSistema>();
        if (!m_sistema->Start(path, false)) {
            m_error = QStringLiteral("cannot start on ") + path;
            return false;
        }
        m_sistema->ModuleName = QStringLiteral("PDV");
        m_sistema->CurrentUserId = 1;
        m_sistema->ProgramVersion = QStringLiteral("1.0.0");
        Connection& c = m_sistema->connection();
        bool ok = c.execute(QStringLiteral(
                      "UPDATE SIS_EMPRESA SET TX_NOME = 'EMPRESA DE TESTE LTDA', TX_ENDERECO = 'RUA DA AJUDA', "
                      "NR_NUMERO = 5, TX_BAIRRO = 'CENTRO', TX_CIDADE = 'RIO DE JANEIRO', CD_CIDADE = '3304557', "
                      "TX_ESTADO = 'RJ', TX_CEP = '20040-000', TX_CNPJ = '11.222.333/0001-81', TX_IE = '12.345.678'"))
                  && c.execute(QStringLiteral("INSERT INTO STR_CONFIGURACAO (ID_CONFIGURACAO, TP_NFE_CRT) VALUES (1, '1')"))
                  && c.execute(QStringLiteral("INSERT INTO STR_PONTOSVENDA (ID_PONTOVENDA, TX_NOME) VALUES (1, 'CAIXA 1')"))
                  && c.execute(QStringLiteral("INSERT INTO STR_CFOP (ID_CFOP, CD_CFOP, TP_NF) VALUES (1, '5.102', 'S')"))
                  && c.execute(QStringLiteral("INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, "
                                              "CD_FORMARECEBIMENTO, TX_DESCRICAO) VALUES (1, '1', 'DINHEIRO')"))
                  && c.execute(QStringLiteral("INSERT INTO CTR_PRAZOSRECEBIMENTO (ID_PRAZORECEBIMENTO, TX_DESCRICAO, "
                                              "TP_PRAZO, NR_PARCELAS, NR_PRAZO_1) VALUES (1, 'A VISTA', 'P', 1, 0)"));
        for (int i = 1; ok && i <= kItems; ++i)
            ok = c.execute(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                          "CD_CLASSIFICACAO_FISCAL, CD_SITUACAO_TRIBUTARIA, CD_CSOSN, TX_UNIDADE_ESTOQUE) "
                                          "VALUES (?, ?, ?, 'A', '19052090', '000', '102', 'UN')"),
                           {i, QString::number(1000 + i), QStringLiteral("PRODUTO DE TESTE NÚMERO %1").arg(i)});
        if (!ok) {
            m_error = QStringLiteral("cannot add the shop rows: ") + c.lastError().text();
            return false;
        }
        m_modules.sistema = m_sistema.get();
        m_controller = std::make_unique<dtmController>(m_modules);
        m_store = std::make_unique<dtmStore>(m_modules);
        dtmStore& s = *m_store;
        if (!s.Start() || !s.tblConfiguracao.open() || !s.tblPontosVenda.open() || !s.tblCfop.open()
            || !s.OpenProductList(false) || !s.OpenSaleDatasets()) {
            m_error = QStringLiteral("cannot open the store datasets: ") + c.lastError().text();
            return false;
        }
        return ringUpSale();
    }

    bool ringUpSale()
    {
        dtmStore& s = *m_store;
        Dataset& sale = s.tblVendas;
        double total = 0;
        if (!sale.append() || !sale.field(QStringLiteral("CD_NFCE")).setString(QStringLiteral("01234"))
            || !sale.field(QStringLiteral("ID_CFOP")).setInteger(1)
            || !sale.field(QStringLiteral("ID_PRAZORECEBIMENTO")).setInteger(1) || !sale.post())
            return failed(QStringLiteral("the sale"));
        for (int i = 1; i <= kItems; ++i) {
            const double price = 1.99 + i * 0.75;
            const double quantity = 1 + (i % 3);
            const double subtotal = Currency::fromDouble(price * quantity).toDouble();
            total += subtotal;
            Dataset& items = s.tblVendasProdutos;
            if (!s.tblProdutos.locate(QStringLiteral("ID_PRODUTO"), i) || !items.append()
                || !items.field(QStringLiteral("NR_QUANTIDADE")).setFloat(quantity)
                || !items.field(QStringLiteral("VL_UNITARIO")).setFloat(price)
                || !items.field(QStringLiteral("VL_SUBTOTAL")).setFloat(subtotal)
                || !items.field(QStringLiteral("VL_TOTAL")).setFloat(subtotal) || !items.post())
                return failed(QStringLiteral("item %1").arg(i));
        }
        Dataset& receivables = s.tblVendasRecebimentos;
        if (!sale.edit() || !sale.field(QStringLiteral("VL_TOTAL")).setFloat(total) || !sale.post()
            || !receivables.append() || !receivables.field(QStringLiteral("ID_FORMA_DEBITO")).setInteger(1)
            || !receivables.field(QStringLiteral("VL_DOCUMENTO")).setFloat(total) || !receivables.post())
            return failed(QStringLiteral("the payment"));
        return true;
    }

    bool failed(const QString& what)
    {
        m_error = QStringLiteral("cannot ring up ") + what + QStringLiteral(": ") + error();
        return false;
    }

    // The note of the sale as the writer makes it, with the empty signature
    // the command fills in (the form our signer produces).
    bool writeTemplate(NfeLayout layout)
    {
        NfceMappingOptions options;
        options.layout = layout;
        options.approximateTaxPercent = 31.45;
        options.programVersion = QStringLiteral("1.0.0");
        const NfceMapping mapping = NfceSaleMapping(m_modules).map(options);
        const NfeXml xml = mapping.ok() ? NfeXmlWriter(layout).write(*mapping.document) : NfeXml{{}, mapping.error};
        if (!xml.ok()) {
            m_error = xml.error;
            return false;
        }
        const QString path = m_folder + QStringLiteral("/template-%1.xml").arg(nfeLayoutVersion(layout));
        QFile file(path);
        const QByteArray text =
            withSignatureTemplate(QString::fromUtf8(xml.xml), mapping.document->accessKey()->documentId()).toUtf8();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
            m_error = QStringLiteral("cannot write ") + path;
            return false;
        }
        file.close();
        m_templates[layout] = path;
        const QString signedByCommand = runCommand(QStringLiteral("xmlsec1"), xmlsecSignArguments(layout));
        if (!signedByCommand.isEmpty())
            m_error = signedByCommand;
        return m_error.isEmpty();
    }

    ConsoleDialogs m_dialogs;
    QString m_firstMessage;
    QString m_error;
    QString m_folder;
    QString m_pkcs12;
    QString m_serial;
    std::unique_ptr<dtmSistema> m_sistema;
    DataModules m_modules;
    std::unique_ptr<dtmController> m_controller;
    std::unique_ptr<dtmStore> m_store;
    std::map<NfeLayout, NfceNoteSettings> m_settings;
    std::map<NfeLayout, QString> m_templates;
    int m_nfceNumber = 1234;
};

// The local authority with its answers 300 ms late, and the issue settings
// that reach it.
struct DistantAuthority {
    std::unique_ptr<test::LocalSefazServer> server;
    NfceIssueSettings settings;
    QString error;

    DistantAuthority(NfceBench& bench, NfeLayout layout)
    {
        const test::LocalSefazCertificates& pki = test::LocalSefazCertificates::shared();
        if (!pki.ok()) {
            error = pki.error;
            return;
        }
        test::LocalSefazServerOptions options;
        options.certificateFile = pki.serverCertificate;
        options.privateKeyFile = pki.serverKey;
        options.clientCaFile = bench.certificateFile();
        options.schemaFolder = bench.schemasFolder();
        server = std::make_unique<test::LocalSefazServer>(options);
        if (!server->start()) {
            error = server->error();
            return;
        }
        server->setAnswerDelay(std::chrono::milliseconds(300));
        settings.note = bench.settings(layout);
        settings.webService.state = QStringLiteral("RJ");
        settings.webService.layout = layout;
        settings.webService.addressOverrides = server->addressOverrides();
        settings.webService.https.extraCaFile = pki.caCertificate;
        settings.webService.https.timeoutSeconds = 10;
        settings.webService.receiptInterval = std::chrono::milliseconds(0);
        settings.printerName = bench.folder() + QStringLiteral("/receipt.prn");
        settings.programFolder = bench.folder() + QLatin1Char('/');
    }
};

void BM_FiscalFinish(benchmark::State& state)
{
    NfceBench& bench = NfceBench::instance();
    if (!bench.ready()) {
        state.SkipWithError(qPrintable(bench.error()));
        return;
    }
    const NfeLayout layout = layoutOf(state);
    DistantAuthority authority(bench, layout);
    if (!authority.error.isEmpty()) {
        state.SkipWithError(qPrintable(authority.error));
        return;
    }
    NfceIssue issue(bench.modules(), authority.settings);
    qint64 finishes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = bench.nextSale();
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("the sale could not be made ready for the next finish");
            break;
        }
        const NfceIssueResult result = issue.issue(false);
        if (!result.authorised) {
            state.SkipWithError(qPrintable(result.message + QStringLiteral(" / ") + result.detail));
            break;
        }
        ++finishes;
    }
    if (finishes == 0)
        return;
    const double exchanges = double(authority.server->requests().size()) / double(finishes);
    state.counters["exchanges"] = exchanges;
    note(QStringLiteral("layout %1: %2 exchanges with the authority per fiscal finish (answers 300 ms late)")
             .arg(nfeLayoutVersion(layout))
             .arg(exchanges, 0, 'f', 1));
}
BENCHMARK(BM_FiscalFinish)->Arg(310)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BuildSignValidateNote(benchmark::State& state)
{
    NfceBench& bench = NfceBench::instance();
    if (!bench.ready()) {
        state.SkipWithError(qPrintable(bench.error()));
        return;
    }
    const NfceNoteBuilder builder(bench.settings(layoutOf(state)));
    for (auto _ : state) {
        const NfceNote note = builder.build(bench.modules(), NfceEmissionMode::Normal);
        if (!note.ok()) {
            state.SkipWithError(qPrintable(note.message));
            break;
        }
        benchmark::DoNotOptimize(note.xml.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildSignValidateNote)->Arg(310)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_SignWithXmlsec1Command(benchmark::State& state)
{
    NfceBench& bench = NfceBench::instance();
    if (!bench.ready()) {
        state.SkipWithError(qPrintable(bench.error()));
        return;
    }
    const QStringList arguments = bench.xmlsecSignArguments(layoutOf(state));
    for (auto _ : state) {
        const QString error = runCommand(QStringLiteral("xmlsec1"), arguments);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignWithXmlsec1Command)->Arg(310)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The console table, and the real time of each run kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char* layout) const
    {
        const auto ours = find(std::string("BM_BuildSignValidateNote/") + layout + "/");
        const auto command = find(std::string("BM_SignWithXmlsec1Command/") + layout + "/");
        if (ours == m_times.end() || command == m_times.end() || command->second <= 0) {
            note(QStringLiteral("layout %1: not measured").arg(QString::fromLatin1(layout)));
            return;
        }
        note(QStringLiteral("layout %1: build+sign+validate %2 ms, xmlsec1 --sign %3 ms, ours / command = %4")
                 .arg(QString::fromLatin1(layout))
                 .arg(ours->second, 0, 'f', 3)
                 .arg(command->second, 0, 'f', 3)
                 .arg(ours->second / command->second, 0, 'f', 3));
    }

private:
    // The run whose name starts with `prefix` (the arguments follow it).
    std::map<std::string, double>::const_iterator find(const std::string& prefix) const
    {
        auto it = m_times.lower_bound(prefix);
        return it != m_times.end() && it->first.compare(0, prefix.size(), prefix) == 0 ? it : m_times.end();
    }

    std::map<std::string, double> m_times;
};

} // namespace
} // namespace pdv::bench

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // One line per note built would bury the table.
    QLoggingCategory::setFilterRules(QStringLiteral("pdv.fiscal.note.info=false"));
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    pdv::bench::RatioReporter reporter;
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("310");
    reporter.printRatio("400");
    ::benchmark::Shutdown();
    return 0;
}
