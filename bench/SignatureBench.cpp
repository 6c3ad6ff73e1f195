// Signing and verifying an NFC-e of 30 items, as the point of sale signs
// each note before sending it, beside the xmlsec1 command signing and
// verifying the same note in the same run. The command's figures include
// starting a process and reading its files, which is what a program that
// signs through the command pays for each note; the printed ratios are the
// figures to quote.
//
// The certificate is made at the first run with the openssl command (an
// RSA 2048 self-signed certificate exported as PKCS#12) in the bench data
// folder, and kept for later runs.
//
// Building the note from a sale (NfeDocument) and validating it against the
// schemas are measured by their own benchmarks when the document layer
// lands: BM_BuildNote and BM_ValidateNote go before BM_SignNote below and
// their results join the table printed at the end (see printRatios).

#include "BenchSupport.h"

#include "platform/nfe/Certificate.h"
#include "platform/nfe/XmlSignature.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace pdv::bench {
namespace {

// The same id is written into the infNFe element, passed to sign() and given to the signature
// template. The three uses must agree, because the signature points at the element through this
// id.
const QString kNoteId = QStringLiteral("NFe33240111222333000181650010000012341000012345");
// Has to equal the xmlns text in noteOfThirtyItems(). The xmlsec1 arguments join it with ":infNFe"
// to say which element's Id attribute is an XML ID; the note has no DTD to declare that, so the
// command could not resolve the signature's reference without it.
const QString kNfeNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// Used to export bench.pfx, to load it and to let xmlsec1 open it. The file is kept between runs,
// so after changing this value the old bench.pfx must be deleted or it will no longer open.
const QString kPassword = QStringLiteral("senha-do-benchmark");
constexpr int kItems = 30;

QString money(double value)
{
    // QString::number ignores the system locale, so the decimal separator is a point even on a
    // machine set to Portuguese, as XML amounts need.
    return QString::number(value, 'f', 2);
}

// A consumer note as the sale screen produces it: issuer, consumer, 30
// items with their taxes, totals, payment and the supplementary fields.
QString noteOfThirtyItems()
{
    QString items;
    double total = 0;
    // Counts from 1 because i is also the nItem attribute. Item 1 has unit price 2.74 and quantity
    // 2, so its value is 5.48, with product code 1001 and a bar code ending in 0001.
    for (int i = 1; i <= kItems; ++i) {
        const double unitPrice = 1.99 + i * 0.75;
        // Quantities cycle through 2, 3, 1, so the lines differ but every run signs the same note.
        const double quantity = 1 + (i % 3);
        const double value = unitPrice * quantity;
        // Each price is a whole number of cents and each quantity a whole number, so the total
        // printed with two decimals equals the sum of the printed item values: 809.40 for the 30
        // items.
        total += value;
        // The single-argument arg() calls fill %1, %2 and %3 in turn, each replacing every
        // occurrence of the lowest marker left. The last call then fills %4 to %7 together. Adding
        // a marker in the middle means renumbering the later ones and keeping the arguments in the
        // same order.
        items += QStringLiteral(
                     "<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>789100010%3</cEAN>"
                     "<xProd>PRODUTO DE TESTE NÚMERO %1 - EMBALAGEM ECONÔMICA</xProd><NCM>19052090</NCM>"
                     "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>%4</qCom><vUnCom>%5</vUnCom><vProd>%6</vProd>"
                     "<cEANTrib>789100010%3</cEANTrib><uTrib>UN</uTrib><qTrib>%4</qTrib><vUnTrib>%5</vUnTrib>"
                     "<indTot>1</indTot></prod><imposto><vTotTrib>%7</vTotTrib><ICMS><ICMSSN102><orig>0</orig>"
                     "<CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISOutr><CST>99</CST><vBC>0.00</vBC>"
                     "<pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS><COFINS><COFINSOutr><CST>99</CST>"
                     "<vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS>"
                     "</imposto></det>")
                     .arg(i)
                     .arg(1000 + i)
                     .arg(i, 4, 10, QLatin1Char('0'))
                     .arg(QString::number(quantity, 'f', 4), QString::number(unitPrice, 'f', 10), money(value),
                          money(value * 0.1345));
    }
    // The four arguments are filled in one pass, so nothing inside the inserted items is taken for
    // a marker. %3 appears as product total, note total and payment, which keeps the three equal;
    // %4 is the tax, 809.40 * 0.1345 = 108.86. The "%" before the closing parenthesis has no digit
    // after it and stays as text.
    return QStringLiteral(
               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"3.10\" Id=\"%1\"><ide><cUF>33</cUF>"
               "<cNF>00012345</cNF><natOp>VENDA AO CONSUMIDOR</natOp><indPag>0</indPag><mod>65</mod><serie>1</serie>"
               "<nNF>1234</nNF><dhEmi>2024-01-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
               "<cMunFG>3304557</cMunFG><tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>5</cDV><tpAmb>2</tpAmb>"
               "<finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
               "<verProc>PDV 1.0</verProc></ide><emit><CNPJ>11222333000181</CNPJ>"
               "<xNome>PADARIA E CONFEITARIA PÃO DOURADO LTDA</xNome><xFant>PÃO DOURADO</xFant><enderEmit>"
               "<xLgr>RUA DAS ACÁCIAS</xLgr><nro>120</nro><xBairro>CENTRO</xBairro><cMun>3304557</cMun>"
               "<xMun>RIO DE JANEIRO</xMun><UF>RJ</UF><CEP>20040002</CEP><cPais>1058</cPais><xPais>BRASIL</xPais>"
               "<fone>2132104567</fone></enderEmit><IE>12345678</IE><CRT>1</CRT></emit><dest><CPF>12345678909</CPF>"
               "<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome><indIEDest>9</indIEDest>"
               "</dest>%2<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson>"
               "<vBCST>0.00</vBCST><vST>0.00</vST><vProd>%3</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>"
               "<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
               "<vOutro>0.00</vOutro><vNF>%3</vNF><vTotTrib>%4</vTotTrib></ICMSTot></total><transp>"
               "<modFrete>9</modFrete></transp><pag><tPag>01</tPag><vPag>%3</vPag></pag><infAdic>"
               "<infCpl>Tributos aproximados: R$ %4 (13,45%)</infCpl></infAdic></infNFe></NFe>")
        .arg(kNoteId, items, money(total), money(total * 0.1345));
}

bool writeText(const QString& path, const QString& text)
{
    // QFile buffers writes, so a full disk may only show at flush(); testing write() alone could
    // report success for an incomplete file. The destructor closes the file before xmlsec1 reads
    // it.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 && file.flush();
}

// Everything the benchmarks share, made once per run.
class SignatureBench {
public:
    static SignatureBench& instance()
    {
        // Built by the first caller. The benchmarks ask for it before their timed loop, so key
        // generation and the cross-check stay out of the figures. A failed setup is not retried:
        // every later caller in the process sees the same error.
        static SignatureBench bench;
        return bench;
    }

    // An empty error text is the only sign of success, so each failing step in the constructor
    // must leave a message in m_error.
    bool ready() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Call only after ready() has returned true. The optional is empty when setup stopped before
    // the certificate was loaded, and dereferencing it then is undefined.
    const Certificate& certificate() const { return *m_certificate; }
    const QString& note() const { return m_note; }
    const QString& signedNote() const { return m_signedNote; }
    const QString& folder() const { return m_folder; }
    const QString& pkcs12() const { return m_pkcs12; }
    const QString& certificatePem() const { return m_certificatePem; }
    const QString& templateFile() const { return m_templateFile; }
    const QString& signedFile() const { return m_signedFile; }

    // The output path is a parameter so that the setup check and the timed loop write different
    // files. The template comes last as the input document; xmlsec1 fills in the empty signature
    // it holds.
    QStringList xmlsecSignArguments(const QString& output) const
    {
        return {QStringLiteral("--sign"), QStringLiteral("--pkcs12"), m_pkcs12, QStringLiteral("--pwd"), kPassword,
                QStringLiteral("--id-attr:Id"), kNfeNamespace + QStringLiteral(":infNFe"), QStringLiteral("--output"),
                output, m_templateFile};
    }
    QStringList xmlsecVerifyArguments() const
    {
        // The bench certificate is self-signed, so it is its own root and must be named as trusted
        // for xmlsec1 to accept the signature made with it.
        return {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), m_certificatePem,
                QStringLiteral("--id-attr:Id"), kNfeNamespace + QStringLiteral(":infNFe"), m_signedFile};
    }

private:
    SignatureBench()
    {
        // Setup runs in order of dependence: key files, loaded certificate, signed note, files for
        // the command, cross-check. The first failure sets m_error and returns, leaving the later
        // members empty.
        m_folder = dataFolder() + QStringLiteral("/signature");
        QDir().mkpath(m_folder);
        m_pkcs12 = m_folder + QStringLiteral("/bench.pfx");
        m_certificatePem = m_folder + QStringLiteral("/bench.crt.pem");
        const QString key = m_folder + QStringLiteral("/bench.key.pem");
        // If either file is missing both are made again, because a new key would not match a
        // certificate left from an earlier run. This also recovers from a run where the first
        // openssl command worked and the export failed.
        if (!QFile::exists(m_pkcs12) || !QFile::exists(m_certificatePem)) {
            // With -nodes the private key is written without a passphrase, so openssl does not
            // stop to ask for one here or when the next command reads the key.
            m_error = runCommand(QStringLiteral("openssl"),
                                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                  QStringLiteral("-out"), m_certificatePem, QStringLiteral("-days"), QStringLiteral("3650"),
                                  QStringLiteral("-subj"),
                                  QStringLiteral("/C=BR/O=ICP-Brasil/CN=PADARIA PAO DOURADO LTDA:11222333000181")});
            // The export needs the key and certificate from the previous command. openssl takes
            // the password from the environment variable named after -passout, so it does not
            // appear among the arguments; kPassword goes to runCommand separately.
            if (m_error.isEmpty())
                m_error = runCommand(QStringLiteral("openssl"),
                                     {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), key,
                                      QStringLiteral("-in"), m_certificatePem, QStringLiteral("-out"), m_pkcs12,
                                      QStringLiteral("-passout"), QStringLiteral("env:PDV_BENCH_PASSWORD")},
                                     kPassword);
            if (!m_error.isEmpty())
                return;
        }
        QFile file(m_pkcs12);
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read ") + m_pkcs12;
            return;
        }
        CertificateLoad load = Certificate::fromPkcs12(file.readAll(), kPassword, m_pkcs12);
        if (!load.ok()) {
            m_error = load.error.detail;
            return;
        }
        m_certificate = load.certificate;

        m_note = noteOfThirtyItems();
        // This signature is the one the verifying benchmarks check. It also shows that signing
        // works before any timing starts.
        const XmlSignatureResult signedNote = XmlSignature(*m_certificate).sign(m_note, kNoteId);
        if (!signedNote) {
            m_error = signedNote.message + QStringLiteral(": ") + signedNote.detail;
            return;
        }
        m_signedNote = signedNote.text;
        m_templateFile = m_folder + QStringLiteral("/note-template.xml");
        m_signedFile = m_folder + QStringLiteral("/note-signed.xml");
        // Both files come from the same m_note: the template for xmlsec1 to sign, the signed text
        // for it to verify. They are rewritten on each run, so a change to the note or the signer
        // reaches the command too.
        if (!writeText(m_templateFile, withSignatureTemplate(m_note, kNoteId)) || !writeText(m_signedFile, m_signedNote)) {
            m_error = QStringLiteral("cannot write the notes in ") + m_folder;
            return;
        }
        // Both signers must agree before their speeds mean anything: the
        // command's signature is the same bytes as ours (RSA PKCS#1 v1.5
        // is deterministic) and ours verifies with the command.
        const QString commandOutput = m_folder + QStringLiteral("/note-signed-by-xmlsec1.xml");
        // The signing command must finish first, since its output is read back below. Verification
        // then runs on the file signed by XmlSignature, not on the command's own output.
        m_error = runCommand(QStringLiteral("xmlsec1"), xmlsecSignArguments(commandOutput));
        if (m_error.isEmpty())
            m_error = runCommand(QStringLiteral("xmlsec1"), xmlsecVerifyArguments());
        if (!m_error.isEmpty())
            return;
        QFile command(commandOutput);
        if (!command.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read ") + commandOutput;
            return;
        }
        const QString byCommand = QString::fromUtf8(command.readAll());
        // Compares the digest values of the two signed notes and verifies the command's note with
        // XmlSignature. With the xmlsec1 verification above, each side has then accepted the
        // other's signature.
        if (XmlSignature::digestValue(byCommand).text != XmlSignature::digestValue(m_signedNote).text
            || !XmlSignature::verify(byCommand).ok)
            m_error = QStringLiteral("xmlsec1 and XmlSignature disagree on the note's signature");
    }

    QString m_error;
    QString m_folder;
    QString m_pkcs12;
    QString m_certificatePem;
    QString m_templateFile;
    QString m_signedFile;
    // Optional because the certificate only exists once the PKCS#12 file has been read and opened.
    std::optional<Certificate> m_certificate;
    QString m_note;
    QString m_signedNote;
};

void BM_SignNote(benchmark::State& state)
{
    SignatureBench& bench = SignatureBench::instance();
    if (!bench.ready()) {
        state.SkipWithError(qPrintable(bench.error()));
        return;
    }
    // Created outside the loop, so the figure covers sign() alone and not the construction of the
    // signer.
    const XmlSignature signer(bench.certificate());
    for (auto _ : state) {
        const XmlSignatureResult result = signer.sign(bench.note(), kNoteId);
        // SkipWithError only marks the run as failed; the break is needed to leave the loop.
        // RatioReporter ignores such a run, so its time never reaches a ratio.
        if (!result) {
            state.SkipWithError(qPrintable(result.detail));
            break;
        }
        // Using the result keeps the optimizer from dropping work whose outcome nobody reads.
        benchmark::DoNotOptimize(result.text.size());
    }
    // One iteration is one note, so the items per second column reads as notes per second.
    state.SetItemsProcessed(state.iterations());
}
// Real time is needed for a fair comparison: the command's work happens in a child process, whose
// CPU time is not counted for this one. printRatio prints "ms" as fixed text, so the unit must
// stay milliseconds here and in the other three registrations.
BENCHMARK(BM_SignNote)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_SignNoteWithXmlsec1Command(benchmark::State& state)
{
    SignatureBench& bench = SignatureBench::instance();
    if (!bench.ready()) {
        state.SkipWithError(qPrintable(bench.error()));
        return;
    }
    // Built once, outside the timing. Every iteration overwrites the same loop file, which is
    // separate from the output checked during setup.
    const QStringList arguments = bench.xmlsecSignArguments(bench.folder() + QStringLiteral("/note-xmlsec1-loop.xml"));
    for (auto _ : state) {
        const QString error = runCommand(QStringLiteral("xmlsec1"), arguments);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignNoteWithXmlsec1Command)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_VerifyNote(benchmark::State& state)
{
    SignatureBench& bench = SignatureBench::instance();
    if (!bench.ready()) {
        state.SkipWithError(qPrintable(bench.error()));
        return;
    }
    // Verifies the text held in memory, so no file reading is counted on this side.
    for (auto _ : state) {
        const XmlSignatureResult result = XmlSignature::verify(bench.signedNote());
        if (!result) {
            state.SkipWithError(qPrintable(result.detail));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerifyNote)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_VerifyNoteWithXmlsec1Command(benchmark::State& state)
{
    SignatureBench& bench = SignatureBench::instance();
    if (!bench.ready()) {
        state.SkipWithError(qPrintable(bench.error()));
        return;
    }
    // The file to verify is note-signed.xml from the setup, the same signed text that
    // BM_VerifyNote holds in memory.
    const QStringList arguments = bench.xmlsecVerifyArguments();
    for (auto _ : state) {
        const QString error = runCommand(QStringLiteral("xmlsec1"), arguments);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerifyNoteWithXmlsec1Command)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The console table as usual, and the real time of each benchmark kept for
// the ratios (the median when repetitions are asked for).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Aggregate rows such as mean and deviation are left out, as they would be counted as
            // extra measurements. Failed runs are dropped because their times mean nothing.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
        // The base class prints the table; without this call the results would be collected but
        // not shown.
        ConsoleReporter::ReportRuns(runs);
    }

    std::optional<double> median(const std::string& name) const
    {
        const auto found = m_times.find(name);
        if (found == m_times.end() || found->second.empty())
            return std::nullopt;
        // Sorts a copy, which keeps the method const and the stored times in the order they ran.
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        // One run gives that run and three give the middle one. An even number gives the higher of
        // the two middle times: with four, index 2.
        return times[times.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

void printRatio(const RatioReporter& reporter, const char* what, const std::string& ours, const std::string& command)
{
    const auto oursTime = reporter.median(ours);
    const auto commandTime = reporter.median(command);
    // A side has no time when it was filtered out on the command line or all its runs failed. The
    // ratio is then reported as not measured instead of being worked out from half the data.
    if (!oursTime || !commandTime || *oursTime <= 0) {
        note(QStringLiteral("%1: not measured").arg(QString::fromLatin1(what)));
        return;
    }
    // Below 1 means XmlSignature is faster: 2 ms against 10 ms prints 0.200.
    note(QStringLiteral("%1: XmlSignature %2 ms, xmlsec1 command %3 ms, ours / command = %4")
             .arg(QString::fromLatin1(what))
             .arg(*oursTime, 0, 'f', 3)
             .arg(*commandTime, 0, 'f', 3)
             .arg(*oursTime / *commandTime, 0, 'f', 3));
}

} // namespace
} // namespace pdv::bench

int main(int argc, char** argv)
{
    // Created before any benchmark runs because the setup and the loops start processes through
    // Qt.
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    // Initialize has already taken its own flags out of argv, so anything left is a mistyped
    // option and ends the program before any measuring.
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    pdv::bench::RatioReporter reporter;
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    // Setup also runs here if a filter selected no benchmark, and 0 is printed if it failed. The
    // size counts UTF-16 units, not the bytes of the UTF-8 file.
    pdv::bench::note(QStringLiteral("Note of %1 items, %2 characters signed").arg(pdv::bench::kItems).arg(
        pdv::bench::SignatureBench::instance().ready() ? pdv::bench::SignatureBench::instance().signedNote().size() : 0));
    // These names are the keys under which RatioReporter stored the times and must match the
    // benchmark functions exactly; a renamed function would print "not measured".
    pdv::bench::printRatio(reporter, "sign", "BM_SignNote", "BM_SignNoteWithXmlsec1Command");
    pdv::bench::printRatio(reporter, "verify", "BM_VerifyNote", "BM_VerifyNoteWithXmlsec1Command");
    ::benchmark::Shutdown();
    return 0;
}
