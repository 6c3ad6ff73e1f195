#include "platform/nfe/NfeWebServiceXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

namespace pdv {

namespace {

QString fromXmlChar(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

bool hasLocalName(const xmlNode* node, const QString& name)
{
    return node && node->type == XML_ELEMENT_NODE && fromXmlChar(node->name) == name;
}

xmlNode* firstElementNamed(xmlNode* parent, const QString& name)
{
    for (xmlNode* node = parent ? parent->children : nullptr; node; node = node->next) {
        if (hasLocalName(node, name))
            return node;
    }
    return nullptr;
}

xmlNode* findDescendant(xmlNode* parent, const QString& name, const QString& namespaceUri)
{
    for (xmlNode* node = parent ? parent->children : nullptr; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (hasLocalName(node, name)
            && (namespaceUri.isEmpty()
                || (node->ns && fromXmlChar(node->ns->href) == namespaceUri)))
            return node;
        if (xmlNode* found = findDescendant(node, name, namespaceUri))
            return found;
    }
    return nullptr;
}

} // namespace

QString NfeWebServiceXml::Element::localName() const
{
    return m_node ? fromXmlChar(m_node->name) : QString();
}

QString NfeWebServiceXml::Element::namespaceUri() const
{
    return m_node && m_node->ns ? fromXmlChar(m_node->ns->href) : QString();
}

NfeWebServiceXml::Element NfeWebServiceXml::Element::child(const QString& path) const
{
    xmlNode* node = m_node;
    for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        node = firstElementNamed(node, step);
        if (!node)
            return Element();
    }
    return Element(node);
}

QList<NfeWebServiceXml::Element> NfeWebServiceXml::Element::children(const QString& localName) const
{
    QList<Element> result;
    for (xmlNode* node = m_node ? m_node->children : nullptr; node; node = node->next) {
        if (hasLocalName(node, localName))
            result.append(Element(node));
    }
    return result;
}

NfeWebServiceXml::Element NfeWebServiceXml::Element::firstChild() const
{
    for (xmlNode* node = m_node ? m_node->children : nullptr; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            return Element(node);
    }
    return Element();
}

NfeWebServiceXml::Element NfeWebServiceXml::Element::find(const QString& localName,
                                                          const QString& namespaceUri) const
{
    return Element(findDescendant(m_node, localName, namespaceUri));
}

QString NfeWebServiceXml::Element::text(const QString& path) const
{
    const Element target = path.isEmpty() ? *this : child(path);
    if (target.isNull())
        return {};
    xmlChar* content = xmlNodeGetContent(target.m_node);
    const QString result = fromXmlChar(content).trimmed();
    xmlFree(content);
    return result;
}

QString NfeWebServiceXml::Element::attribute(const QString& name) const
{
    if (!m_node)
        return {};
    const QByteArray key = name.toUtf8();
    xmlChar* value = xmlGetProp(m_node, reinterpret_cast<const xmlChar*>(key.constData()));
    const QString result = fromXmlChar(value);
    xmlFree(value);
    return result;
}

QByteArray NfeWebServiceXml::Element::toXml() const
{
    if (!m_node)
        return {};
    // Copying into a document of its own makes libxml2 declare the
    // namespaces the element inherited, so the fragment stands alone.
    xmlDoc* copy = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNode* node = xmlDocCopyNode(m_node, copy, 1);
    xmlDocSetRootElement(copy, node);

    xmlBuffer* buffer = xmlBufferCreate();
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveTree(save, node);
    xmlSaveClose(save);
    const QByteArray result(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                            xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    xmlFreeDoc(copy);
    return result.trimmed();
}

NfeWebServiceXml::NfeWebServiceXml(const QByteArray& xml)
{
    xmlResetLastError();
    m_document = xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!m_document) {
        const xmlError* error = xmlGetLastError();
        m_error = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                          : QStringLiteral("not well-formed XML");
    } else if (!xmlDocGetRootElement(m_document)) {
        xmlFreeDoc(m_document);
        m_document = nullptr;
        m_error = QStringLiteral("empty XML document");
    }
}

NfeWebServiceXml::~NfeWebServiceXml()
{
    if (m_document)
        xmlFreeDoc(m_document);
}

NfeWebServiceXml::Element NfeWebServiceXml::root() const
{
    return Element(m_document ? xmlDocGetRootElement(m_document) : nullptr);
}

} // namespace pdv
