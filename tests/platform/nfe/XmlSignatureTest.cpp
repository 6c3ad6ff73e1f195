#include "TestCertificates.h"

#include "platform/nfe/Certificate.h"
#include "platform/nfe/XmlSignature.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>


namespace pdv {
namespace {

using test::TestCertificateSet;

const QString kNfeNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString kDsigNamespace = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString kC14n = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");

// The three documents the point of sale signs, small but shaped as sent.
struct DocumentCase {
    const char* name;
    QString xml;
    QString id;
    QString signedElement;
    QString parentElement;
};

const QString kNoteId = QStringLiteral("NFe33171011222333000181650010000000011000000019");

QString noteXml()
{
    return QStringLiteral(
               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"3.10\" Id=\"%1\">"
               "<ide><cUF>33</cUF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie><nNF>1</nNF></ide>"
               "<emit><CNPJ>11222333000181</CNPJ><xNome>Padaria Pão &amp; Café Ltda</xNome></emit>"
               "<det nItem=\"1\"><prod><cProd>1</cProd><xProd>Café torrado 500g</xProd><vProd>10.00</vProd></prod></det>"
               "<total><ICMSTot><vNF>10.00</vNF></ICMSTot></total></infNFe></NFe>")
        .arg(kNoteId);
}

QList<DocumentCase> documentCases()
{
    return {
        {"note", noteXml(), kNoteId, QStringLiteral("infNFe"), QStringLiteral("NFe")},
        {"voiding",
         QStringLiteral("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\">"
                        "<infInut Id=\"ID33171122233300018165001000000005000000005\"><tpAmb>2</tpAmb>"
                        "<xServ>INUTILIZAR</xServ><cUF>33</cUF><ano>17</ano><CNPJ>11222333000181</CNPJ><mod>65</mod>"
                        "<serie>1</serie><nNFIni>5</nNFIni><nNFFin>5</nNFFin>"
                        "<xJust>Número pulado por falha na emissão</xJust></infInut></inutNFe>"),
         QStringLiteral("ID33171122233300018165001000000005000000005"), QStringLiteral("infInut"),
         QStringLiteral("inutNFe")},
        {"event",
         QStringLiteral("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
                        "<evento versao=\"1.00\"><infEvento Id=\"ID1101113317101122233300018165001000000001100000001901\">"
                        "<cOrgao>33</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
                        "<chNFe>33171011222333000181650010000000011000000019</chNFe>"
                        "<dhEvento>2017-10-05T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                        "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                        "<descEvento>Cancelamento</descEvento><nProt>133170000000001</nProt>"
                        "<xJust>Venda cancelada a pedido do cliente</xJust></detEvento></infEvento></evento></envEvento>"),
         QStringLiteral("ID1101113317101122233300018165001000000001100000001901"), QStringLiteral("infEvento"),
         QStringLiteral("evento")},
    };
}

// An element as a reader of the signed text sees it.
struct Element {
    QString path;  // local names from the root, "NFe/Signature/SignedInfo"
    QString namespaceUri;
    QXmlStreamAttributes attributes;
    QString text;  // its own character data
};

QList<Element> elementsOf(const QString& xml)
{
    QList<Element> elements;
    QList<qsizetype> open;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString parent = open.isEmpty() ? QString() : elements[open.last()].path + QLatin1Char('/');
            elements.append({parent + reader.name().toString(), reader.namespaceUri().toString(), reader.attributes(), {}});
            open.append(elements.size() - 1);
        } else if (reader.isCharacters() && !open.isEmpty()) {
            elements[open.last()].text += reader.text();
        } else if (reader.isEndElement()) {
            open.removeLast();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return elements;
}

// The names of the children of the element at `path`, in order.
QStringList childrenOf(const QList<Element>& elements, const QString& path)
{
    QStringList names;
    for (const Element& element : elements) {
        if (element.path.startsWith(path + QLatin1Char('/')) && !element.path.mid(path.size() + 1).contains(QLatin1Char('/')))
            names << element.path.mid(path.size() + 1);
    }
    return names;
}

const Element* find(const QList<Element>& elements, const QString& pathSuffix)
{
    for (const Element& element : elements) {
        if (element.path.endsWith(pathSuffix))
            return &element;
    }
    return nullptr;
}

QString replacedOnce(QString text, const QString& before, const QString& after)
{
    const qsizetype at = text.indexOf(before);
    EXPECT_GE(at, 0) << "missing: " << before.toStdString();
    return at < 0 ? text : text.replace(at, before.size(), after);
}

// The text between <tag> and </tag>, the first time it occurs.
QString between(const QString& text, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const qsizetype start = text.indexOf(open);
    const qsizetype end = text.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), start);
    return start < 0 || end < 0 ? QString() : text.mid(start + open.size(), end - start - open.size());
}

class XmlSignatureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const TestCertificateSet& set = TestCertificateSet::shared();
        if (!set.ok())
            return;
        s_signer = load(set.modernFile, set.password);
        s_otherSigner = load(set.otherPasswordFile, set.otherPassword);
    }
    static void TearDownTestSuite()
    {
        s_signer.reset();
        s_otherSigner.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(TestCertificateSet::shared().ok()) << TestCertificateSet::shared().error.toStdString();
        ASSERT_TRUE(s_signer && s_otherSigner);
        ASSERT_TRUE(m_folder.isValid());
    }

    static std::optional<Certificate> load(const QString& path, const QString& password)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        CertificateLoad load = Certificate::fromPkcs12(file.readAll(), password, path);
        EXPECT_TRUE(load.ok()) << load.error.detail.toStdString();
        return load.certificate;
    }

    static QString signedOrFail(const Certificate& certificate, const QString& xml, const QString& id)
    {
        const XmlSignatureResult result = XmlSignature(certificate).sign(xml, id);
        EXPECT_TRUE(result.ok) << result.message.toStdString() << " / " << result.detail.toStdString();
        return result.text;
    }

    // The independent check: `xmlsec1 --verify` with the certificate as the
    // only trusted one and the Id attribute of `element` registered.
    bool xmlsec1Verifies(const QString& xml, const QString& element, const QString& trustedPem, QString* output)
    {
        const QString path = m_folder.filePath(QStringLiteral("signed-%1.xml").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0 || !file.flush()) {
            *output = QStringLiteral("cannot write ") + path;
            return false;
        }
        file.close();
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("xmlsec1"),
                      {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), trustedPem,
                       QStringLiteral("--id-attr:Id"), kNfeNamespace + QLatin1Char(':') + element, path});
        const bool finished = process.waitForFinished(60000);
        *output = QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    static inline std::optional<Certificate> s_signer;
    static inline std::optional<Certificate> s_otherSigner;
    QTemporaryDir m_folder;
    int m_files = 0;
};

// ---- Signing --------------------------------------------------------------------

TEST_F(XmlSignatureTest, SignsEachDocumentInTheStandardEnvelopedForm)
{
    const QString certificateBase64 = QString::fromLatin1(s_signer->certificateDer().toBase64());
    for (const DocumentCase& document : documentCases()) {
        SCOPED_TRACE(document.name);
        const QString signedXml = signedOrFail(*s_signer, document.xml, document.id);
        const QList<Element> elements = elementsOf(signedXml);
        const Element* parent = find(elements, document.parentElement);
        ASSERT_NE(parent, nullptr);

        // The signature follows the signed element as its parent's last child.
        const QStringList siblings = childrenOf(elements, parent->path);
        ASSERT_GE(siblings.size(), 2);
        EXPECT_EQ(siblings.last(), QStringLiteral("Signature"));
        EXPECT_EQ(siblings[siblings.size() - 2], document.signedElement);

        const QString signature = parent->path + QStringLiteral("/Signature");
        QStringList layout;
        for (const Element& element : elements) {
            if (!element.path.startsWith(signature))
                continue;
            EXPECT_EQ(element.namespaceUri, kDsigNamespace) << element.path.toStdString();
            QString entry = element.path.mid(parent->path.size() + 1);
            if (element.attributes.hasAttribute(QStringLiteral("Algorithm")))
                entry += QStringLiteral(" ") + element.attributes.value(QStringLiteral("Algorithm")).toString();
            if (element.attributes.hasAttribute(QStringLiteral("URI")))
                entry += QStringLiteral(" URI=") + element.attributes.value(QStringLiteral("URI")).toString();
            layout << entry;
        }
        const QStringList expected{
            QStringLiteral("Signature"),
            QStringLiteral("Signature/SignedInfo"),
            QStringLiteral("Signature/SignedInfo/CanonicalizationMethod ") + kC14n,
            QStringLiteral("Signature/SignedInfo/SignatureMethod http://www.w3.org/2000/09/xmldsig#rsa-sha1"),
            QStringLiteral("Signature/SignedInfo/Reference URI=#") + document.id,
            QStringLiteral("Signature/SignedInfo/Reference/Transforms"),
            QStringLiteral("Signature/SignedInfo/Reference/Transforms/Transform "
                           "http://www.w3.org/2000/09/xmldsig#enveloped-signature"),
            QStringLiteral("Signature/SignedInfo/Reference/Transforms/Transform ") + kC14n,
            QStringLiteral("Signature/SignedInfo/Reference/DigestMethod http://www.w3.org/2000/09/xmldsig#sha1"),
            QStringLiteral("Signature/SignedInfo/Reference/DigestValue"),
            QStringLiteral("Signature/SignatureValue"),
            QStringLiteral("Signature/KeyInfo"),
            QStringLiteral("Signature/KeyInfo/X509Data"),
            QStringLiteral("Signature/KeyInfo/X509Data/X509Certificate"),
        };
        EXPECT_EQ(layout, expected);
        EXPECT_EQ(find(elements, QStringLiteral("X509Certificate"))->text, certificateBase64);

        const XmlSignatureResult ours = XmlSignature::verify(signedXml);
        EXPECT_TRUE(ours.ok) << ours.detail.toStdString();
        QString output;
        EXPECT_TRUE(xmlsec1Verifies(signedXml, document.signedElement, TestCertificateSet::shared().modern.certificatePem,
                                    &output))
            << output.toStdString();
    }
}

TEST_F(XmlSignatureTest, OneChangedCharacterInsideTheSignedElementFailsBothChecks)
{
    for (const DocumentCase& document : documentCases()) {
        SCOPED_TRACE(document.name);
        const QString signedXml = signedOrFail(*s_signer, document.xml, document.id);
        const QString tampered =
            replacedOnce(signedXml, QStringLiteral("<CNPJ>11222333000181"), QStringLiteral("<CNPJ>11222333000182"));

        const XmlSignatureResult ours = XmlSignature::verify(tampered);
        EXPECT_FALSE(ours.ok);
        EXPECT_EQ(ours.message, QStringLiteral("Assinatura digital inválida"));
        EXPECT_TRUE(ours.detail.contains(QStringLiteral("digest"))) << ours.detail.toStdString();
        QString output;
        EXPECT_FALSE(xmlsec1Verifies(tampered, document.signedElement, TestCertificateSet::shared().modern.certificatePem,
                                     &output))
            << output.toStdString();
    }
}

TEST_F(XmlSignatureTest, OutputIsCompactAndKeepsTheDocumentsText)
{
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    struct Case {
        const char* name;
        QString input;
        QString expectedStart;
    };
    const QList<Case> cases{
        {"without declaration", noteXml(), QStringLiteral("<NFe xmlns=")},
        {"with declaration", declaration + noteXml(), declaration + QStringLiteral("<NFe xmlns=")},
        {"with a foreign declaration", QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + noteXml(),
         declaration + QStringLiteral("<NFe xmlns=")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString signedXml = signedOrFail(*s_signer, c.input, kNoteId);
        EXPECT_TRUE(signedXml.startsWith(c.expectedStart)) << signedXml.left(80).toStdString();
        // No line feed anywhere, in particular none inside the long base64
        // values, which xmlsec would otherwise break every 64 characters.
        EXPECT_FALSE(signedXml.contains(QLatin1Char('\n')));
        EXPECT_FALSE(signedXml.contains(QLatin1Char('\r')));
        EXPECT_GT(between(signedXml, QStringLiteral("X509Certificate")).size(), 1000);
        EXPECT_EQ(between(signedXml, QStringLiteral("SignatureValue")).size(), 344);  // 256 bytes of RSA 2048
        // The unsigned part is the input's, character for character.
        EXPECT_TRUE(signedXml.contains(QStringLiteral(
            "<emit><CNPJ>11222333000181</CNPJ><xNome>Padaria Pão &amp; Café Ltda</xNome></emit>")));
        EXPECT_TRUE(XmlSignature::verify(signedXml).ok);
    }
}

TEST_F(XmlSignatureTest, DigestValueIsTheSha1OfTheCanonicalSignedElement)
{
    const QString xml = QStringLiteral(
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe1\"><ide><cUF>33</cUF>"
        "</ide><total/></infNFe></NFe>");
    // C14N by hand: the inherited default namespace comes down onto the
    // element, attributes sorted (Id before versao), empty elements as pairs.
    const QByteArray canonical =
        "<infNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" Id=\"NFe1\" versao=\"4.00\"><ide><cUF>33</cUF>"
        "</ide><total></total></infNFe>";
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha1).toBase64());

    const QString signedXml = signedOrFail(*s_signer, xml, QStringLiteral("NFe1"));
    const XmlSignatureResult digest = XmlSignature::digestValue(signedXml);
    ASSERT_TRUE(digest.ok) << digest.detail.toStdString();
    EXPECT_EQ(digest.text, expected);
    EXPECT_EQ(between(signedXml, QStringLiteral("DigestValue")), expected);

    const XmlSignatureResult unsignedDigest = XmlSignature::digestValue(xml);
    EXPECT_FALSE(unsignedDigest.ok);
    EXPECT_EQ(unsignedDigest.message, QStringLiteral("Documento sem assinatura"));
}

TEST_F(XmlSignatureTest, RefusesToSignWhatTheStandardCannotCarry)
{
    const QString signedNote = signedOrFail(*s_signer, noteXml(), kNoteId);
    struct Case {
        const char* name;
        QString xml;
        QString id;
        QString message;
    };
    const QList<Case> cases{
        {"not well-formed", QStringLiteral("<NFe><infNFe Id=\"NFe1\"></NFe>"), QStringLiteral("NFe1"),
         QStringLiteral("XML inválido")},
        {"unknown Id", noteXml(), QStringLiteral("NFe999"), QStringLiteral("Elemento a assinar não encontrado: NFe999")},
        {"empty Id", noteXml(), QString(), QStringLiteral("Elemento a assinar não encontrado: ")},
        {"Id carried twice",
         QStringLiteral("<lote><NFe><infNFe Id=\"NFe1\"/></NFe><NFe><infNFe Id=\"NFe1\"/></NFe></lote>"),
         QStringLiteral("NFe1"), QStringLiteral("Elemento a assinar não encontrado: NFe1")},
        {"Id on the root", QStringLiteral("<infNFe Id=\"NFe1\"><ide/></infNFe>"), QStringLiteral("NFe1"),
         QStringLiteral("Falha ao assinar o documento")},
        {"already signed", signedNote, kNoteId, QStringLiteral("Documento já assinado")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlSignatureResult result = XmlSignature(*s_signer).sign(c.xml, c.id);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(result.detail.isEmpty());
        EXPECT_TRUE(result.text.isEmpty());
    }
}

// ---- Verifying ------------------------------------------------------------------

TEST_F(XmlSignatureTest, VerifyRefusesAlteredOrMisplacedSignatures)
{
    const QString note = signedOrFail(*s_signer, noteXml(), kNoteId);
    const DocumentCase event = documentCases().at(2);
    const QString signedEvent = signedOrFail(*s_signer, event.xml, event.id);
    const QString otherCertificate = QString::fromLatin1(s_otherSigner->certificateDer().toBase64());

    auto changeFirstCharacterOf = [](const QString& xml, const QString& tag) {
        const QString value = between(xml, tag);
        const QString changed = (value.front() == QLatin1Char('A') ? QStringLiteral("B") : QStringLiteral("A")) + value.mid(1);
        return replacedOnce(xml, value, changed);
    };
    struct Case {
        const char* name;
        QString xml;
        QString message;
        QString detail;  // a part of it
    };
    const QList<Case> cases{
        {"digest value changed", changeFirstCharacterOf(note, QStringLiteral("DigestValue")),
         QStringLiteral("Assinatura digital inválida"), QStringLiteral("digest")},
        {"signature value changed", changeFirstCharacterOf(note, QStringLiteral("SignatureValue")),
         QStringLiteral("Assinatura digital inválida"), QStringLiteral("signature value")},
        {"another signer's certificate",
         replacedOnce(note, between(note, QStringLiteral("X509Certificate")), otherCertificate),
         QStringLiteral("Assinatura digital inválida"), QStringLiteral("signature value")},
        {"certificate removed",
         replacedOnce(note, between(note, QStringLiteral("KeyInfo")), QString()),
         QStringLiteral("Certificado da assinatura ausente ou ilegível"), QStringLiteral("X509Certificate")},
        {"certificate not base64",
         replacedOnce(note, between(note, QStringLiteral("X509Certificate")), QStringLiteral("não*é*base64")),
         QStringLiteral("Certificado da assinatura ausente ou ilegível"), QStringLiteral("base64")},
        // The event's signature moved from evento up to envEvento: its digest
        // still matches infEvento, but it no longer sits beside it.
        {"signature moved away from the signed element",
         replacedOnce(replacedOnce(signedEvent, QStringLiteral("<Signature"), QStringLiteral("</evento><Signature")),
                      QStringLiteral("</Signature></evento>"), QStringLiteral("</Signature>")),
         QStringLiteral("Assinatura digital inválida"), QStringLiteral("sibling")},
        // A second element with the signed Id, which a reader might take
        // for the note.
        {"signed Id repeated",
         replacedOnce(note, QStringLiteral("</NFe>"),
                      QStringLiteral("</NFe><!-- --><infNFe Id=\"%1\"><ide/></infNFe>").arg(kNoteId))
             .prepend(QStringLiteral("<lote>"))
             .append(QStringLiteral("</lote>")),
         QStringLiteral("Assinatura digital inválida"), QStringLiteral("carried by 2")},
        {"reference to another document",
         replacedOnce(note, QStringLiteral("URI=\"#") + kNoteId, QStringLiteral("URI=\"http://example.com/")),
         QStringLiteral("Assinatura digital inválida"), QStringLiteral("does not name an Id")},
        {"no signature", noteXml(), QStringLiteral("Documento sem assinatura"), QStringLiteral("no Signature")},
        {"not XML", QStringLiteral("<NFe>"), QStringLiteral("XML inválido"), QStringLiteral("line")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlSignatureResult result = XmlSignature::verify(c.xml);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(result.detail.contains(c.detail)) << result.detail.toStdString();
    }
}

TEST_F(XmlSignatureTest, VerifyChecksEverySignatureOfTheDocumentWithItsOwnCertificate)
{
    // An authorised note: the issuer's signed note and the authority's
    // protocol signed by another certificate.
    const QString note = signedOrFail(*s_signer, noteXml(), kNoteId);
    const QString protocol = signedOrFail(
        *s_otherSigner,
        QStringLiteral("<protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\"><infProt Id=\"ID133170000000001\">"
                       "<tpAmb>2</tpAmb><chNFe>33171011222333000181650010000000011000000019</chNFe>"
                       "<nProt>133170000000001</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                       "</infProt></protNFe>"),
        QStringLiteral("ID133170000000001"));
    const QString authorised = QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\">")
                               + note + protocol + QStringLiteral("</nfeProc>");

    const XmlSignatureResult intact = XmlSignature::verify(authorised);
    EXPECT_TRUE(intact.ok) << intact.detail.toStdString();
    const XmlSignatureResult noteDigest = XmlSignature::digestValue(authorised);
    EXPECT_EQ(noteDigest.text, XmlSignature::digestValue(note).text);

    const QString alteredProtocol = replacedOnce(authorised, QStringLiteral("<cStat>100"), QStringLiteral("<cStat>101"));
    EXPECT_FALSE(XmlSignature::verify(alteredProtocol).ok);
}

} // namespace
} // namespace pdv
