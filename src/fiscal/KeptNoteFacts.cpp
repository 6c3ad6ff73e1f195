/*
 * Collects a note's figures in one forward pass over its XML, going by element names and by
 * whether the reader is inside protNFe rather than by full paths. The key and the validity of the
 * note are settled after the loop, because they depend on the whole file having been read.
 */
#include "fiscal/KeptNoteFacts.h"

#include <QXmlStreamReader>

namespace pdv {

qint64 KeptNoteFacts::numberValue() const
{
    bool ok = false;
    const qint64 value = number.trimmed().toLongLong(&ok);
    // Zero covers an empty number, other text and a value too large for 64 bits alike.
    return ok ? value : 0;
}

KeptNoteFacts KeptNoteFacts::read(const QByteArray& xml)
{
    KeptNoteFacts facts;
    QXmlStreamReader reader(xml);
    QString idKey;
    QString chNFe;
    bool inProtocol = false;
    bool first = true;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            if (reader.isEndElement() && reader.name() == QLatin1String("protNFe"))
                inProtocol = false;
            continue;
        }
        const QStringView name = reader.name();
        if (first) {
            facts.processed = name == QLatin1String("nfeProc");
            first = false;
        }
        if (name == QLatin1String("infNFe")) {
            facts.isNote = true;
            // The Id is the key with "NFe" in front, so dropping three characters leaves the 44
            // digits.
            idKey = reader.attributes().value(QStringLiteral("Id")).toString().mid(3);
            facts.layoutVersion = reader.attributes().value(QStringLiteral("versao")).toString();
        } else if (name == QLatin1String("protNFe")) {
            inProtocol = true;
        } else if (name == QLatin1String("tpAmb") && !inProtocol && facts.isNote) {
            // The note's own environment (ide); the protocol repeats it.
            facts.production = reader.readElementText().trimmed() == QLatin1String("1");
        } else if (name == QLatin1String("nProt") && inProtocol) {
            facts.protocol = reader.readElementText().trimmed();
        } else if (name == QLatin1String("chNFe") && inProtocol) {
            chNFe = reader.readElementText().trimmed();
        } else if (name == QLatin1String("nNF") && facts.number.isEmpty()) {
            // The first nNF wins: a later one, such as that of a referenced note, must not replace
            // the note's own number.
            facts.number = reader.readElementText().trimmed();
        } else if (name == QLatin1String("vNF") && !inProtocol) {
            bool ok = false;
            const double total = reader.readElementText().trimmed().toDouble(&ok);
            if (ok)
                facts.total = Currency::fromDouble(total);
        } else if ((name == QLatin1String("dhEmi") || name == QLatin1String("dEmi")) && facts.emission.isEmpty()) {
            facts.emission = reader.readElementText().trimmed();
        }
    }
    // A file cut short or not XML at all is not a note to act on.
    if (reader.hasError())
        facts.isNote = false;
    // The key the authority's answer names takes precedence over the one in the Id.
    facts.accessKey = chNFe.isEmpty() ? idKey : chNFe;
    // Figures read before an error remain in the result, even a protocol, so callers have to test
    // production before using them.
    if (!facts.isNote)
        facts.production = false;
    return facts;
}

} // namespace pdv
