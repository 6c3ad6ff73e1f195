#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

namespace pdv {

// A small read-only view of an XML answer for the web-service classes:
// elements found by local name (the authorities do not agree on prefixes),
// texts read by a path of local names, elements cut out as standalone XML.
// Parsing never loads external entities or DTDs.
class NfeWebServiceXml {
public:
    // An element of the document, or none. Valid while its document lives.
    class Element {
    public:
        Element() = default;
        explicit Element(_xmlNode* node)
            : m_node(node)
        {
        }
        bool isNull() const { return m_node == nullptr; }
        QString localName() const;
        QString namespaceUri() const;
        // The first child element with this local name; a path "a/b" goes
        // down several levels.
        Element child(const QString& path) const;
        QList<Element> children(const QString& localName) const;
        // The first element child, whatever its name.
        Element firstChild() const;
        // The first descendant (self excluded) with the local name and, when
        // given, the namespace.
        Element find(const QString& localName, const QString& namespaceUri = {}) const;
        // Trimmed text of the element at `path` below this one (this one for
        // an empty path); empty when missing.
        QString text(const QString& path = {}) const;
        QString attribute(const QString& name) const;
        // The element and everything inside, as a standalone UTF-8 fragment
        // without an XML declaration; namespaces declared by ancestors are
        // declared on it.
        QByteArray toXml() const;

    private:
        _xmlNode* m_node = nullptr;
    };

    // Parses `xml`; isValid() tells whether it was well-formed and
    // errorText() why not.
    explicit NfeWebServiceXml(const QByteArray& xml);
    ~NfeWebServiceXml();
    NfeWebServiceXml(const NfeWebServiceXml&) = delete;
    NfeWebServiceXml& operator=(const NfeWebServiceXml&) = delete;

    bool isValid() const { return m_document != nullptr; }
    QString errorText() const { return m_error; }
    Element root() const;

private:
    _xmlDoc* m_document = nullptr;
    QString m_error;
};

} // namespace pdv
