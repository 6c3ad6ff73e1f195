#include "platform/nfe/XmlSignature.h"

#include "platform/nfe/OpenSslProviders.h"
#include "platform/nfe/XmlSignatureLibrary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keys.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace pdv {
namespace {

const QString kInvalidXml = QStringLiteral("XML inválido");
const QString kSignFailed = QStringLiteral("Falha ao assinar o documento");
const QString kNotSigned = QStringLiteral("Documento sem assinatura");
const QString kInvalidSignature = QStringLiteral("Assinatura digital inválida");
const QString kNoCertificate = QStringLiteral("Certificado da assinatura ausente ou ilegível");
const QString kVerifyFailed = QStringLiteral("Falha ao verificar a assinatura");

const QString kXmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

using DocumentPtr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
using KeyPtr = std::unique_ptr<xmlSecKey, decltype(&xmlSecKeyDestroy)>;
using SignatureContextPtr = std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)>;

// ---- Reading and writing the document ---------------------------------------

struct ParsedDocument {
    DocumentPtr document{nullptr, &xmlFreeDoc};
    bool hadDeclaration = false;
    QString error;  // English, when document is null

    xmlNodePtr root() const { return xmlDocGetRootElement(document.get()); }
};

ParsedDocument parse(QString text)
{
    ParsedDocument parsed;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    parsed.hadDeclaration = text.trimmed().startsWith(QLatin1String("<?xml"));
    const QByteArray utf8 = text.toUtf8();
    xmlResetLastError();
    // The bytes are UTF-8 whatever the declaration says; no network, no
    // DTD loading, no entity expansion: the document is data, not a recipe.
    parsed.document.reset(xmlReadMemory(utf8.constData(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!parsed.document || !parsed.root()) {
        const xmlError* error = xmlGetLastError();
        parsed.error = error && error->message
                           ? QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed())
                           : QStringLiteral("no root element");
        parsed.document.reset();
    }
    return parsed;
}

QString serialize(xmlDocPtr document, bool withDeclaration)
{
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    // With an explicit encoding libxml2 writes characters as they are;
    // without one it would write "ç" as "&#xE7;".
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL);
    if (!save)
        return {};
    // Node by node: saving the whole document would put a line feed after
    // each top-level node.
    for (xmlNodePtr node = document->children; node; node = node->next)
        xmlSaveTree(save, node);
    xmlSaveClose(save);
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                                           xmlBufferLength(buffer.get()));
    return withDeclaration ? kXmlDeclaration + body : body;
}

// ---- Looking around the tree -----------------------------------------------

bool isElement(const xmlNode* node, const xmlChar* name, const xmlChar* ns)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, name)
           && node->ns && xmlStrEqual(node->ns->href, ns);
}

std::vector<xmlNodePtr> childElements(const xmlNode* parent, const xmlChar* name, const xmlChar* ns = xmlSecDSigNs)
{
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        if (isElement(child, name, ns))
            found.push_back(child);
    }
    return found;
}

xmlNodePtr childElement(const xmlNode* parent, const xmlChar* name, const xmlChar* ns = xmlSecDSigNs)
{
    const std::vector<xmlNodePtr> found = childElements(parent, name, ns);
    return found.empty() ? nullptr : found.front();
}

void collectSignatures(xmlNodePtr node, std::vector<xmlNodePtr>& found)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(node, xmlSecNodeSignature, xmlSecDSigNs))
            found.push_back(node);
        else
            collectSignatures(node->children, found);
    }
}

QString textOf(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content)).trimmed();
    xmlFree(content);
    return text;
}

QString attributeOf(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (!value)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// How many elements carry each Id value. A repeated Id would let a
// signature stand for one element while a reader looks at the other.
void countIds(xmlNodePtr node, QHash<QString, int>& counts)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (xmlHasProp(node, BAD_CAST "Id"))
            ++counts[attributeOf(node, "Id")];
        countIds(node->children, counts);
    }
}

// Lets "#Id" references find their element (libxml2 knows no ID attribute
// without a DTD).
void registerIds(xmlDocPtr document)
{
    static const xmlChar* ids[] = {BAD_CAST "Id", nullptr};
    xmlSecAddIDs(document, xmlDocGetRootElement(document), ids);
}

xmlNodePtr elementWithId(xmlDocPtr document, const QString& id)
{
    const QByteArray utf8 = id.toUtf8();
    xmlAttrPtr attribute = xmlGetID(document, BAD_CAST utf8.constData());
    return attribute ? attribute->parent : nullptr;
}

// ---- Keys ------------------------------------------------------------------

// A key for xmlsec holding its own references to the EVP key and, when
// given, the certificate that X509Data must carry.
KeyPtr makeKey(EVP_PKEY* evpKey, X509* certificate)
{
    KeyPtr key(xmlSecKeyCreate(), &xmlSecKeyDestroy);
    if (!key)
        return key;
    EVP_PKEY_up_ref(evpKey);
    xmlSecKeyDataPtr value = xmlSecOpenSSLEvpKeyAdopt(evpKey);
    if (!value) {
        EVP_PKEY_free(evpKey);
        return KeyPtr(nullptr, &xmlSecKeyDestroy);
    }
    if (xmlSecKeySetValue(key.get(), value) < 0) {
        xmlSecKeyDataDestroy(value);
        return KeyPtr(nullptr, &xmlSecKeyDestroy);
    }
    if (!certificate)
        return key;
    xmlSecKeyDataPtr x509 = xmlSecKeyDataCreate(xmlSecKeyDataX509Id);
    if (!x509)
        return KeyPtr(nullptr, &xmlSecKeyDestroy);
    // The key certificate identifies the key; the certificate list is what
    // X509Data is written from. One reference for each.
    X509_up_ref(certificate);
    if (xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, certificate) < 0) {
        X509_free(certificate);
        xmlSecKeyDataDestroy(x509);
        return KeyPtr(nullptr, &xmlSecKeyDestroy);
    }
    X509_up_ref(certificate);
    if (xmlSecOpenSSLKeyDataX509AdoptCert(x509, certificate) < 0) {
        X509_free(certificate);
        xmlSecKeyDataDestroy(x509);
        return KeyPtr(nullptr, &xmlSecKeyDestroy);
    }
    if (xmlSecKeyAdoptData(key.get(), x509) < 0) {
        xmlSecKeyDataDestroy(x509);
        return KeyPtr(nullptr, &xmlSecKeyDestroy);
    }
    return key;
}

std::unique_ptr<X509, decltype(&X509_free)> embeddedCertificate(xmlNodePtr signature, QString* detail)
{
    std::unique_ptr<X509, decltype(&X509_free)> none(nullptr, &X509_free);
    xmlNodePtr keyInfo = childElement(signature, xmlSecNodeKeyInfo);
    const std::vector<xmlNodePtr> x509Data = childElements(keyInfo, xmlSecNodeX509Data);
    std::vector<xmlNodePtr> certificates;
    for (xmlNodePtr data : x509Data) {
        for (xmlNodePtr node : childElements(data, xmlSecNodeX509Certificate))
            certificates.push_back(node);
    }
    if (certificates.size() != 1) {
        *detail = QStringLiteral("KeyInfo/X509Data holds %1 X509Certificate elements, not one").arg(certificates.size());
        return none;
    }
    QString base64 = textOf(certificates.front());
    base64.remove(QRegularExpression(QStringLiteral("\\s")));
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *detail = QStringLiteral("X509Certificate is not base64");
        return none;
    }
    const auto* cursor = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(decoded.decoded.size()));
    if (!certificate) {
        *detail = QStringLiteral("X509Certificate is not a DER certificate: ") + OpenSslProviders::takeErrorText();
        return none;
    }
    return std::unique_ptr<X509, decltype(&X509_free)>(certificate, &X509_free);
}

SignatureContextPtr makeContext(KeyPtr key)
{
    SignatureContextPtr context(xmlSecDSigCtxCreate(nullptr), &xmlSecDSigCtxDestroy);
    if (context)
        context->signKey = key.release();  // the context destroys it
    return context;
}

// What our documents use and nothing else: a signature of another form
// (external references, XPath or XSLT transforms, other algorithms) is not
// ours and is refused rather than interpreted.
bool restrictToStandardAlgorithms(xmlSecDSigCtxPtr context)
{
    context->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    return xmlSecDSigCtxEnableReferenceTransform(context, xmlSecTransformEnvelopedId) == 0
           && xmlSecDSigCtxEnableReferenceTransform(context, xmlSecTransformInclC14NId) == 0
           && xmlSecDSigCtxEnableReferenceTransform(context, xmlSecTransformSha1Id) == 0
           && xmlSecDSigCtxEnableSignatureTransform(context, xmlSecTransformInclC14NId) == 0
           && xmlSecDSigCtxEnableSignatureTransform(context, xmlSecTransformRsaSha1Id) == 0;
}

QString joined(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("; ") + second;
}

// ---- Checking one signature -------------------------------------------------

// The Reference must name, by "#Id", an element that is the signature's
// sibling and the only one with that Id.
XmlSignatureResult checkReference(xmlDocPtr document, xmlNodePtr signature, const QHash<QString, int>& idCounts)
{
    xmlNodePtr signedInfo = childElement(signature, xmlSecNodeSignedInfo);
    const std::vector<xmlNodePtr> references = childElements(signedInfo, xmlSecNodeReference);
    if (references.size() != 1)
        return XmlSignatureResult::failure(
            kInvalidSignature, QStringLiteral("SignedInfo holds %1 Reference elements, not one").arg(references.size()));
    const QString uri = attributeOf(references.front(), "URI");
    if (!uri.startsWith(QLatin1Char('#')) || uri.size() < 2)
        return XmlSignatureResult::failure(kInvalidSignature,
                                           QStringLiteral("Reference URI \"%1\" does not name an Id").arg(uri));
    const QString id = uri.mid(1);
    if (idCounts.value(id) != 1)
        return XmlSignatureResult::failure(
            kInvalidSignature, QStringLiteral("Id \"%1\" is carried by %2 elements").arg(id).arg(idCounts.value(id)));
    const xmlNodePtr target = elementWithId(document, id);
    if (!target || target->parent != signature->parent)
        return XmlSignatureResult::failure(
            kInvalidSignature, QStringLiteral("the element with Id \"%1\" is not the signature's sibling").arg(id));
    return XmlSignatureResult::success();
}

XmlSignatureResult verifyOne(xmlDocPtr document, xmlNodePtr signature, const QHash<QString, int>& idCounts)
{
    XmlSignatureResult reference = checkReference(document, signature, idCounts);
    if (!reference)
        return reference;

    QString detail;
    const auto certificate = embeddedCertificate(signature, &detail);
    if (!certificate)
        return XmlSignatureResult::failure(kNoCertificate, detail);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(X509_get_pubkey(certificate.get()), &EVP_PKEY_free);
    if (!publicKey)
        return XmlSignatureResult::failure(kNoCertificate, QStringLiteral("the certificate's public key cannot be read: ")
                                                               + OpenSslProviders::takeErrorText());

    XmlSignatureLibrary::ErrorCapture capture;
    // The key comes from the embedded certificate alone, never from a key
    // manager: this is the check of the document against its own signer.
    SignatureContextPtr context = makeContext(makeKey(publicKey.get(), nullptr));
    if (!context || !context->signKey || !restrictToStandardAlgorithms(context.get()))
        return XmlSignatureResult::failure(kVerifyFailed, joined(QStringLiteral("xmlsec context not created"), capture.text()));
    if (xmlSecDSigCtxVerify(context.get(), signature) < 0)
        return XmlSignatureResult::failure(kInvalidSignature,
                                           joined(QStringLiteral("the signature cannot be processed"), capture.text()));
    if (context->status != xmlSecDSigStatusSucceeded) {
        QString why = QStringLiteral("the signature value does not match SignedInfo");
        if (context->signedInfoReferences.use > 0) {
            auto* ref = static_cast<xmlSecDSigReferenceCtxPtr>(xmlSecPtrListGetItem(&context->signedInfoReferences, 0));
            if (ref && ref->status != xmlSecDSigStatusSucceeded)
                why = QStringLiteral("the digest of the signed element does not match DigestValue");
        }
        return XmlSignatureResult::failure(kInvalidSignature, joined(why, capture.text()));
    }
    return XmlSignatureResult::success();
}

} // namespace

XmlSignature::XmlSignature(Certificate certificate) : m_certificate(std::move(certificate)) {}

XmlSignatureResult XmlSignature::sign(const QString& xml, const QString& id) const
{
    QString detail;
    if (!XmlSignatureLibrary::ensureStarted(&detail))
        return XmlSignatureResult::failure(kSignFailed, detail);
    ParsedDocument parsed = parse(xml);
    if (!parsed.document)
        return XmlSignatureResult::failure(kInvalidXml, parsed.error);
    xmlDocPtr document = parsed.document.get();

    QHash<QString, int> idCounts;
    countIds(parsed.root(), idCounts);
    if (idCounts.value(id) != 1)
        return XmlSignatureResult::failure(
            QStringLiteral("Elemento a assinar não encontrado: %1").arg(id),
            QStringLiteral("%1 elements carry Id \"%2\"; exactly one must").arg(idCounts.value(id)).arg(id));
    XmlSignatureLibrary::ErrorCapture capture;
    registerIds(document);
    const xmlNodePtr signedElement = elementWithId(document, id);
    const xmlNodePtr parent = signedElement ? signedElement->parent : nullptr;
    if (!parent || parent->type != XML_ELEMENT_NODE)
        return XmlSignatureResult::failure(
            kSignFailed, QStringLiteral("the element with Id \"%1\" has no parent element to hold the signature").arg(id));
    if (childElement(parent, xmlSecNodeSignature))
        return XmlSignatureResult::failure(QStringLiteral("Documento já assinado"),
                                           QStringLiteral("the parent of \"%1\" already holds a Signature").arg(id));

    // The template, appended as the parent's last child, then filled in.
    xmlNodePtr signature =
        xmlSecTmplSignatureCreate(document, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    if (!signature)
        return XmlSignatureResult::failure(kSignFailed, capture.text());
    xmlAddChild(parent, signature);
    const QByteArray uri = (QStringLiteral("#") + id).toUtf8();
    xmlNodePtr reference =
        xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.constData(), nullptr);
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
    xmlNodePtr x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!reference || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId)
        || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformInclC14NId) || !x509Data
        || !xmlSecTmplX509DataAddCertificate(x509Data))
        return XmlSignatureResult::failure(kSignFailed, joined(QStringLiteral("signature template"), capture.text()));

    SignatureContextPtr context = makeContext(makeKey(m_certificate.privateKey(), m_certificate.x509()));
    if (!context || !context->signKey)
        return XmlSignatureResult::failure(kSignFailed, joined(QStringLiteral("the certificate's key cannot be used by xmlsec"),
                                                               capture.text()));
    if (xmlSecDSigCtxSign(context.get(), signature) < 0 || context->status != xmlSecDSigStatusSucceeded)
        return XmlSignatureResult::failure(
            kSignFailed, joined(joined(QStringLiteral("xmlsec signing failed"), capture.text()),
                                OpenSslProviders::takeErrorText()));
    return XmlSignatureResult::success(serialize(document, parsed.hadDeclaration));
}

XmlSignatureResult XmlSignature::verify(const QString& signedXml)
{
    QString detail;
    if (!XmlSignatureLibrary::ensureStarted(&detail))
        return XmlSignatureResult::failure(kVerifyFailed, detail);
    ParsedDocument parsed = parse(signedXml);
    if (!parsed.document)
        return XmlSignatureResult::failure(kInvalidXml, parsed.error);

    std::vector<xmlNodePtr> signatures;
    collectSignatures(parsed.root(), signatures);
    if (signatures.empty())
        return XmlSignatureResult::failure(kNotSigned, QStringLiteral("no Signature element"));
    QHash<QString, int> idCounts;
    countIds(parsed.root(), idCounts);
    {
        XmlSignatureLibrary::ErrorCapture capture;
        registerIds(parsed.document.get());
    }
    for (xmlNodePtr signature : signatures) {
        XmlSignatureResult result = verifyOne(parsed.document.get(), signature, idCounts);
        if (!result)
            return result;
    }
    return XmlSignatureResult::success();
}

XmlSignatureResult XmlSignature::digestValue(const QString& signedXml)
{
    ParsedDocument parsed = parse(signedXml);
    if (!parsed.document)
        return XmlSignatureResult::failure(kInvalidXml, parsed.error);
    std::vector<xmlNodePtr> signatures;
    collectSignatures(parsed.root(), signatures);
    if (signatures.empty())
        return XmlSignatureResult::failure(kNotSigned, QStringLiteral("no Signature element"));
    xmlNodePtr reference = childElement(childElement(signatures.front(), xmlSecNodeSignedInfo), xmlSecNodeReference);
    xmlNodePtr digest = childElement(reference, xmlSecNodeDigestValue);
    const QString value = digest ? textOf(digest) : QString();
    if (value.isEmpty())
        return XmlSignatureResult::failure(kNotSigned, QStringLiteral("the first Signature has no DigestValue"));
    return XmlSignatureResult::success(value);
}

} // namespace pdv
