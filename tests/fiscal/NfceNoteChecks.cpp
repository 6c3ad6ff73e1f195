/*
 * Flattens a note's XML once, in the constructor, into element paths with their texts, and works
 * from that list or from the raw bytes afterwards. Elements are found by the end of their path,
 * which lets one check serve layouts that nest them differently. Amounts are compared as whole
 * cents, so no tolerance is needed. The problem checks answer in words, empty when nothing
 * differs, while the signature is left to the xmlsec1 command.
 */
#include "NfceNoteChecks.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cmath>

namespace pdv::test {

// Names are taken without their namespace prefix. Reading stops at the first XML error, and the
// elements closed before it stay in the list.
NfceNoteChecks::NfceNoteChecks(QByteArray xml) : m_xml(std::move(xml))
{
    QXmlStreamReader reader(m_xml);
    QStringList path;
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path << reader.name().toString();
            text.clear();
        } else if (reader.isCharacters()) {
            // Added and not assigned, because a text with a CDATA section in it is reported in
            // pieces.
            text += reader.text();
        } else if (reader.isEndElement()) {
            // Recorded at the end tag, when the text is complete. A parent therefore comes after
            // its children, and its text is only what followed the last of them.
            m_elements.append({path.join(u'/'), text});
            text.clear();
            path.removeLast();
        }
    }
}

// The slash put before path makes the match begin at a whole element name: CST finds IBSCBS/CST
// but not ICMSTot/vBCST.
QStringList NfceNoteChecks::texts(const QString& path) const
{
    QStringList found;
    for (const auto& [elementPath, text] : m_elements) {
        if (elementPath == path || elementPath.endsWith(u'/' + path))
            found << text;
    }
    return found;
}

// Searches the raw XML because the element list holds no attributes. The result is empty unless
// the Id is NFe followed by exactly 44 digits.
QString NfceNoteChecks::accessKey() const
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("<infNFe[^>]*Id=\"NFe([0-9]{44})\""))
                                              .match(QString::fromUtf8(m_xml));
    return match.hasMatch() ? match.captured(1) : QString();
}

// With 43 ones, five full rounds of weights give 5 x 44 = 220 and the last three digits 2 + 3 + 4,
// so the sum is 229, the remainder 9 and the digit 2. A remainder of 1 would give 10, which is no
// single digit, hence the 0.
int NfceNoteChecks::checkDigit(const QString& digits43)
{
    int sum = 0;
    int weight = 2;
    for (int i = digits43.size() - 1; i >= 0; --i) {
        sum += digits43.at(i).digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;
}

QString NfceNoteChecks::qrCodeHashProblem(const QString& csc) const
{
    const QString qrCode = text(QStringLiteral("infNFeSupl/qrCode")).trimmed();
    QString parameters;
    QString hash;
    if (const int at = qrCode.indexOf(QStringLiteral("&cHashQRCode=")); at >= 0) {
        // The parameters lie between the question mark and the hash's marker, which is 13
        // characters long.
        parameters = qrCode.mid(qrCode.indexOf(u'?') + 1, at - qrCode.indexOf(u'?') - 1);
        hash = qrCode.mid(at + 13);
    } else if (const int p = qrCode.indexOf(QStringLiteral("?p=")); p >= 0) {
        const QString all = qrCode.mid(p + 3);
        // The last bar parts the hash from the rest: ?p=A|B|C gives the parameters A|B and the
        // hash C.
        parameters = all.left(all.lastIndexOf(u'|'));
        hash = all.mid(all.lastIndexOf(u'|') + 1);
    } else {
        return QStringLiteral("no QR code parameters in ") + qrCode;
    }
    if (!parameters.contains(accessKey()))
        return QStringLiteral("the QR code does not carry the key: ") + qrCode;
    // The code is joined to the parameters with no separator, so a stray bar or blank on either
    // side changes the hash.
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash((parameters + csc).toUtf8(), QCryptographicHash::Sha1).toHex());
    if (hash.compare(expected, Qt::CaseInsensitive) != 0)
        return QStringLiteral("hash %1, expected %2 for %3").arg(hash, expected, parameters);
    return {};
}

// The suffix is compared without adding a slash, so callers start it with one. Being only an
// ending, /vBCST is found under whichever tax group holds it.
qint64 NfceNoteChecks::linesSum(const QString& suffix) const
{
    qint64 sum = 0;
    for (const auto& [path, text] : m_elements) {
        if (path.contains(QStringLiteral("/det/")) && path.endsWith(suffix))
            sum += std::llround(text.toDouble() * 100.0);
    }
    return sum;
}

// Adds up all matches, so several payments give their sum. An absent element counts as 0, which
// lets ruleProblems name totals that a note may lack.
qint64 NfceNoteChecks::cents(const QString& path) const
{
    qint64 sum = 0;
    for (const QString& text : texts(path))
        sum += std::llround(text.toDouble() * 100.0);
    return sum;
}

QStringList NfceNoteChecks::ruleProblems() const
{
    QStringList problems;
    const auto total = [&](const char* name) { return cents(QStringLiteral("ICMSTot/") + QLatin1String(name)); };
    const struct {
        const char* total;
        const char* line;
    } sums[] = {{"vProd", "/prod/vProd"},   {"vDesc", "/prod/vDesc"},   {"vFrete", "/prod/vFrete"},
                {"vSeg", "/prod/vSeg"},     {"vOutro", "/prod/vOutro"}, {"vBCST", "/vBCST"},
                {"vST", "/vICMSST"},        {"vIPI", "/IPITrib/vIPI"},  {"vTotTrib", "/imposto/vTotTrib"}};
    for (const auto& sum : sums) {
        if (total(sum.total) != linesSum(QLatin1String(sum.line)))
            problems << QStringLiteral("%1 %2 is not the sum of its lines, %3")
                            .arg(QLatin1String(sum.total))
                            .arg(total(sum.total))
                            .arg(linesSum(QLatin1String(sum.line)));
    }
    const qint64 vNF = total("vNF");
    // For lines of 51.80 and 9.99 with no other amounts, 5180 + 999 gives 6179. vBCST and vTotTrib
    // are compared with their lines above but stay out of this sum.
    const qint64 formula = total("vProd") - total("vDesc") - total("vICMSDeson") + total("vST") + total("vFCPST")
        + total("vFrete") + total("vSeg") + total("vOutro") + total("vII") + total("vIPI") + total("vIPIDevol");
    if (vNF != formula)
        problems << QStringLiteral("vNF %1 is not its formula, %2").arg(vNF).arg(formula);
    // The two places are alternatives and never count a payment twice: pag/detPag/vPag does not
    // end in pag/vPag. Paying 70.00 with 8.21 change leaves 6179 cents.
    const qint64 paid = cents(QStringLiteral("pag/vPag")) + cents(QStringLiteral("detPag/vPag"));
    const qint64 change = cents(QStringLiteral("pag/vTroco"));
    if (paid - change != vNF)
        problems << QStringLiteral("payments %1 less change %2 are not vNF %3").arg(paid).arg(change).arg(vNF);
    if (text(QStringLiteral("ide/tpAmb")) == QLatin1String("2")
        && text(QStringLiteral("det/prod/xProd"))
            != QLatin1String("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"))
        problems << QStringLiteral("homologation note whose first line is ") + text(QStringLiteral("det/prod/xProd"));
    // A note without a dest passes, since both lookups then come back empty.
    if (text(QStringLiteral("ide/mod")) == QLatin1String("65")) {
        for (const QString& indicator : texts(QStringLiteral("dest/indIEDest"))) {
            if (indicator != QLatin1String("9"))
                problems << QStringLiteral("consumer with indIEDest ") + indicator;
        }
        if (!texts(QStringLiteral("dest/IE")).isEmpty())
            problems << QStringLiteral("consumer with an IE");
    }
    return problems;
}

bool NfceNoteChecks::xmlsec1Verifies(const QString& trustedPem, QString* output) const
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("nfce.xml"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(m_xml) != m_xml.size()) {
        *output = QStringLiteral("cannot write ") + path;
        return false;
    }
    // Flushes the buffered bytes to disk, as xmlsec1 opens the file by its path.
    file.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The signature refers to infNFe by its Id. With no DTD to say so, xmlsec1 has to be told that
    // this attribute is an ID, or it cannot find the signed element.
    process.start(QStringLiteral("xmlsec1"),
                  {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), trustedPem, QStringLiteral("--id-attr:Id"),
                   QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), path});
    // Waits at most a minute. A program that is missing, hangs or crashes counts as not verified,
    // and the exit code is looked at only after a normal exit.
    const bool finished = process.waitForFinished(60000);
    *output = QString::fromLocal8Bit(process.readAll()) + process.errorString();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace pdv::test
