#include "platform/nfe/NfeSchemaValidator.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <mutex>

namespace pdv {

namespace {

#if LIBXML_VERSION >= 21200
using XmlErrorArg = const xmlError*;
#else
using XmlErrorArg = xmlErrorPtr;
#endif

QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// --- descriptions -----------------------------------------------------------

// Element descriptions from the schema's xs:documentation, by
// "parent/name" (parent = the enclosing element or named type) and by name
// alone (the first one met).
using Descriptions = QHash<QString, QString>;

void readDescriptions(const QString& path, Descriptions& out, QSet<QString>& seen)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || seen.contains(canonical))
        return;
    seen.insert(canonical);
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly))
        return;
    struct Frame {
        QString tag;
        QString name;
    };
    QList<Frame> stack;
    QStringList related;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString tag = reader.name().toString();
            const QString name = reader.attributes().value(QLatin1String("name")).toString();
            if (tag == QLatin1String("include") || tag == QLatin1String("import")) {
                const QString location = reader.attributes().value(QLatin1String("schemaLocation")).toString();
                if (!location.isEmpty())
                    related.append(QFileInfo(canonical).dir().filePath(location));
            }
            if (tag == QLatin1String("documentation") && stack.size() >= 2
                && stack.last().tag == QLatin1String("annotation")
                && stack[stack.size() - 2].tag == QLatin1String("element")
                && !stack[stack.size() - 2].name.isEmpty()) {
                const QString element = stack[stack.size() - 2].name;
                QString parent;
                for (qsizetype i = stack.size() - 3; i >= 0; --i) {
                    const Frame& f = stack[i];
                    if (!f.name.isEmpty() && (f.tag == QLatin1String("element") || f.tag == QLatin1String("complexType"))) {
                        parent = f.name;
                        break;
                    }
                }
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
                if (!text.isEmpty()) {
                    if (!out.contains(parent + u'/' + element))
                        out.insert(parent + u'/' + element, text);
                    if (!out.contains(element))
                        out.insert(element, text);
                }
                continue;
            }
            stack.append({tag, name});
        } else if (token == QXmlStreamReader::EndElement) {
            if (!stack.isEmpty())
                stack.removeLast();
        }
    }
    for (const QString& next : related)
        readDescriptions(next, out, seen);
}

// --- error collection ---------------------------------------------------------

struct Problem {
    QString message;
    int line = 0;
    xmlNodePtr node = nullptr;
};

struct Collector {
    QList<Problem> problems;
};

void collect(void* context, XmlErrorArg error)
{
    if (!context || !error || error->level == XML_ERR_WARNING)
        return;
    Problem problem;
    problem.message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    problem.line = error->line;
    auto* node = static_cast<xmlNodePtr>(error->node);
    if (node && node->type == XML_ATTRIBUTE_NODE)
        node = node->parent;
    if (node && node->type == XML_ELEMENT_NODE)
        problem.node = node;
    static_cast<Collector*>(context)->problems.append(problem);
}

// Routes libxml2's process-wide structured errors to a collector for the
// guard's life, giving back the previous handler afterwards.
class GlobalErrorGuard {
public:
    explicit GlobalErrorGuard(Collector* collector)
        : m_previous(xmlStructuredError), m_previousContext(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(collector, &collect);
    }
    ~GlobalErrorGuard() { xmlSetStructuredErrorFunc(m_previousContext, m_previous); }
    GlobalErrorGuard(const GlobalErrorGuard&) = delete;
    GlobalErrorGuard& operator=(const GlobalErrorGuard&) = delete;

private:
    xmlStructuredErrorFunc m_previous;
    void* m_previousContext;
};

// --- schema cache -------------------------------------------------------------

struct CompiledSchema {
    std::shared_ptr<xmlSchema> schema;
    Descriptions descriptions;
    QDateTime modified;
    QMutex use;   // a parsed schema is validated against by one caller at a time
};

QMutex g_cacheLock;
std::map<QString, std::shared_ptr<CompiledSchema>> g_cache;

// The compiled root schema, parsed on first use and again when the root
// file changed; nullptr with the parser's first complaint in `error`.
std::shared_ptr<CompiledSchema> compiled(const QString& rootPath, QString& error)
{
    const QDateTime modified = QFileInfo(rootPath).lastModified();
    QMutexLocker lock(&g_cacheLock);
    auto found = g_cache.find(rootPath);
    if (found != g_cache.end() && found->second->modified == modified)
        return found->second;

    Collector collector;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(QFile::encodeName(rootPath).constData());
    if (!parser) {
        error = QStringLiteral("não foi possível abrir %1").arg(rootPath);
        return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(parser, &collect, &collector);
    xmlSchemaPtr schema = nullptr;
    {
        GlobalErrorGuard guard(&collector);
        schema = xmlSchemaParse(parser);
    }
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) {
        error = collector.problems.isEmpty() ? QStringLiteral("erro desconhecido")
                                             : collector.problems.first().message;
        return nullptr;
    }
    auto entry = std::make_shared<CompiledSchema>();
    entry->schema.reset(schema, &xmlSchemaFree);
    QSet<QString> seen;
    readDescriptions(rootPath, entry->descriptions, seen);
    entry->modified = modified;
    g_cache[rootPath] = entry;
    return entry;
}

// --- message fields -------------------------------------------------------------

QString elementName(xmlNodePtr node)
{
    return fromXml(node->name);
}

QString levelPath(xmlNodePtr node)
{
    QStringList steps;
    for (xmlNodePtr n = node; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
        int position = 0;
        int sameNamed = 0;
        if (n->parent) {
            for (xmlNodePtr sibling = n->parent->children; sibling; sibling = sibling->next) {
                if (sibling->type != XML_ELEMENT_NODE || xmlStrcmp(sibling->name, n->name) != 0)
                    continue;
                ++sameNamed;
                if (sibling == n)
                    position = sameNamed;
            }
        }
        const QString name = elementName(n);
        steps.prepend(sameNamed > 1 ? QStringLiteral("%1[%2]").arg(name).arg(position) : name);
    }
    return steps.join(u'/');
}

QString enclosingId(xmlNodePtr node)
{
    for (xmlNodePtr n = node; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
        if (xmlHasProp(n, BAD_CAST "Id")) {
            xmlChar* value = xmlGetProp(n, BAD_CAST "Id");
            const QString id = fromXml(value);
            xmlFree(value);
            return id;
        }
    }
    return {};
}

QString description(xmlNodePtr node, const Descriptions& descriptions)
{
    const QString name = elementName(node);
    const QString parent = node->parent && node->parent->type == XML_ELEMENT_NODE ? elementName(node->parent) : QString();
    const auto found = descriptions.constFind(parent + u'/' + name);
    if (found != descriptions.constEnd())
        return *found;
    return descriptions.value(name);
}

QString cleanMessage(QString message)
{
    // "{http://www.portalfiscal.inf.br/nfe}vProd" -> "vProd"; pattern
    // quantifiers such as {2} or {0,12} have no colon and stay.
    static const QRegularExpression namespaceName(QStringLiteral("\\{[^{}\\s]*:[^{}\\s]*\\}"));
    message.remove(namespaceName);
    message = message.simplified();
    while (message.endsWith(u'.'))
        message.chop(1);
    return message;
}

void initialiseLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

NfeSchemaValidator::NfeSchemaValidator(QString schemasFolder, QString messageFormat)
    : m_folder(std::move(schemasFolder)), m_format(std::move(messageFormat))
{
}

QString NfeSchemaValidator::rootFileName(NfeSchemaKind kind, NfeLayout layout)
{
    const QString version = nfeLayoutVersion(layout);
    switch (kind) {
    case NfeSchemaKind::Nfe:
        return QStringLiteral("nfe_v%1.xsd").arg(version);
    case NfeSchemaKind::ProcNfe:
        return QStringLiteral("procNFe_v%1.xsd").arg(version);
    case NfeSchemaKind::EnviNfe:
        return QStringLiteral("enviNFe_v%1.xsd").arg(version);
    case NfeSchemaKind::ConsReciNfe:
        return QStringLiteral("consReciNFe_v%1.xsd").arg(version);
    case NfeSchemaKind::ConsSitNfe:
        return QStringLiteral("consSitNFe_v%1.xsd").arg(version);
    case NfeSchemaKind::ConsStatServ:
        return QStringLiteral("consStatServ_v%1.xsd").arg(version);
    case NfeSchemaKind::InutNfe:
        return QStringLiteral("inutNFe_v%1.xsd").arg(version);
    case NfeSchemaKind::EnvEventoCancNfe:
        return QStringLiteral("envEventoCancNFe_v1.00.xsd");
    }
    return {};
}

QString NfeSchemaValidator::packageName(NfeLayout layout)
{
    switch (layout) {
    case NfeLayout::V310:
        return QStringLiteral("PL_008i2");
    case NfeLayout::V400:
        return QStringLiteral("PL_009_V4");
    }
    return {};
}

NfeValidation NfeSchemaValidator::validate(const QByteArray& xml, NfeSchemaKind kind, NfeLayout layout) const
{
    initialiseLibxml();
    NfeValidation result;
    const QString version = nfeLayoutVersion(layout);
    const QString fileName = rootFileName(kind, layout);
    const QDir folder(m_folder);
    if (m_folder.isEmpty() || !folder.exists()) {
        result.schemaMissing = true;
        result.messages.append(QStringLiteral("A pasta de schemas não foi encontrada: %1.").arg(m_folder));
        return result;
    }
    const QString rootPath = folder.absoluteFilePath(fileName);
    if (!QFileInfo(rootPath).isFile()) {
        result.schemaMissing = true;
        result.messages.append(QStringLiteral("A pasta de schemas não contém o pacote do leiaute %1: falta o arquivo %2 em %3.")
                                   .arg(version, fileName, folder.absolutePath()));
        return result;
    }
    QString problem;
    const std::shared_ptr<CompiledSchema> entry = compiled(rootPath, problem);
    if (!entry) {
        result.schemaMissing = true;
        result.messages.append(QStringLiteral("O pacote de schemas do leiaute %1 em %2 não pôde ser lido: %3.")
                                   .arg(version, folder.absolutePath(), cleanMessage(problem)));
        return result;
    }

    if (xml.trimmed().isEmpty()) {
        result.messages.append(QStringLiteral("XML mal formado: documento vazio."));
        return result;
    }
    Collector collector;
    xmlDocPtr document = nullptr;
    {
        GlobalErrorGuard guard(&collector);
        document = xmlReadMemory(xml.constData(), int(xml.size()), "documento.xml", nullptr, XML_PARSE_NONET);
    }
    if (!document) {
        for (const Problem& p : collector.problems)
            result.messages.append(QStringLiteral("XML mal formado (linha %1): %2.").arg(p.line).arg(cleanMessage(p.message)));
        if (result.messages.isEmpty())
            result.messages.append(QStringLiteral("XML mal formado."));
        return result;
    }
    collector.problems.clear();

    int outcome = -1;
    {
        QMutexLocker use(&entry->use);
        xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(entry->schema.get());
        if (validator) {
            xmlSchemaSetValidStructuredErrors(validator, &collect, &collector);
            outcome = xmlSchemaValidateDoc(validator, document);
            xmlSchemaFreeValidCtxt(validator);
        }
    }
    for (const Problem& p : collector.problems) {
        QString line = m_format;
        const bool known = p.node != nullptr;
        line.replace(QLatin1String("%TAGNIVEL%"), known ? levelPath(p.node) : QString());
        line.replace(QLatin1String("%ID%"), known ? enclosingId(p.node) : QString());
        line.replace(QLatin1String("%TAG%"), known ? elementName(p.node) : QString());
        line.replace(QLatin1String("%DESCRICAO%"), known ? description(p.node, entry->descriptions) : QString());
        line.replace(QLatin1String("%MSG%"), cleanMessage(p.message));
        result.messages.append(line);
    }
    xmlFreeDoc(document);
    result.valid = outcome == 0 && result.messages.isEmpty();
    if (!result.valid && result.messages.isEmpty())
        result.messages.append(QStringLiteral("Falha interna na validação do XML."));
    return result;
}

} // namespace pdv
