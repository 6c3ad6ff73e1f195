/*
 * Rebuilds a note from its XML in one forward pass and carries a receipt to the printer. load
 * fetches the bytes for read, where a NoteReader walks the elements while m_path holds the names
 * of the open groups. start opens groups and creates the optional parts of the document they stand
 * for; leaf then chooses the member for a text from its tag and the groups around it. Tags that no
 * table or branch names are dropped without an error. receipt builds the printable model from the
 * document and status that were read, and PrintDanfce renders such a model and writes it.
 */
#include "fiscal/NfceStoredNote.h"

#include "platform/nfe/DanfceEscPos.h"
#include "platform/nfe/DanfceLayout.h"
#include "platform/print/DevicePrinter.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

namespace pdv {

namespace {

Currency amount(const QString& text)
{
    return Currency::fromDouble(text.toDouble());
}

// A leaf's text into the member of `target` its tag names, converted to
// the member's type; tags not listed are left alone.
template <typename T, typename V>
struct Member {
    const char* tag;
    V T::*field;
};

// The unnamed pointer only selects the overload by the member's type, since C++ cannot overload on
// the return type. A number that cannot be parsed becomes 0 and a moment an invalid QDateTime;
// neither is reported.
QString converted(const QString& text, QString*) { return text; }
int converted(const QString& text, int*) { return text.toInt(); }
double converted(const QString& text, double*) { return text.toDouble(); }
Currency converted(const QString& text, Currency*) { return amount(text); }
QDateTime converted(const QString& text, QDateTime*) { return QDateTime::fromString(text, Qt::ISODate); }

// V is one type for the whole table, so a group with mixed member types needs several tables. The
// result says whether the tag was found, which lets callers chain tables with ||: the next one is
// searched only when the one before did not know the tag.
template <typename T, typename V, std::size_t N>
bool assign(T& target, const Member<T, V> (&members)[N], const QString& tag, const QString& text)
{
    for (const Member<T, V>& m : members)
        if (tag == QLatin1String(m.tag)) {
            target.*m.field = converted(text, static_cast<V*>(nullptr));
            return true;
        }
    return false;
}

void readAddress(NfeAddress& address, const QString& tag, const QString& text)
{
    static const Member<NfeAddress, QString> texts[] = {
        {"xLgr", &NfeAddress::xLgr}, {"nro", &NfeAddress::nro}, {"xCpl", &NfeAddress::xCpl},
        {"xBairro", &NfeAddress::xBairro}, {"xMun", &NfeAddress::xMun}, {"UF", &NfeAddress::UF},
        {"fone", &NfeAddress::fone}};
    // As integers these lose leading zeros: a CEP of "01310100" is kept as 1310100, so whoever
    // prints it has to pad it to eight digits.
    static const Member<NfeAddress, int> numbers[] = {{"cMun", &NfeAddress::cMun}, {"CEP", &NfeAddress::CEP}};
    assign(address, texts, tag, text) || assign(address, numbers, tag, text);
}

void readIdentification(NfeIdentification& ide, const QString& tag, const QString& text)
{
    static const Member<NfeIdentification, int> numbers[] = {
        {"cUF", &NfeIdentification::cUF},       {"cNF", &NfeIdentification::cNF},
        {"mod", &NfeIdentification::mod},       {"serie", &NfeIdentification::serie},
        {"nNF", &NfeIdentification::nNF},       {"tpEmis", &NfeIdentification::tpEmis},
        {"tpAmb", &NfeIdentification::tpAmb}};
    static const Member<NfeIdentification, QDateTime> moments[] = {{"dhEmi", &NfeIdentification::dhEmi}};
    assign(ide, numbers, tag, text) || assign(ide, moments, tag, text);
}

void readProduct(NfeProduct& prod, const QString& tag, const QString& text)
{
    static const Member<NfeProduct, QString> texts[] = {
        {"cProd", &NfeProduct::cProd}, {"xProd", &NfeProduct::xProd}, {"uCom", &NfeProduct::uCom}};
    static const Member<NfeProduct, Currency> amounts[] = {
        {"vUnCom", &NfeProduct::vUnCom}, {"vProd", &NfeProduct::vProd}, {"vDesc", &NfeProduct::vDesc}};
    static const Member<NfeProduct, double> quantities[] = {{"qCom", &NfeProduct::qCom}};
    assign(prod, texts, tag, text) || assign(prod, amounts, tag, text) || assign(prod, quantities, tag, text);
}

// vProd and vDesc are also tags of a product. Nothing here tells them apart; leaf has to call this
// only for texts inside ICMSTot.
void readTotals(NfeTotals& total, const QString& tag, const QString& text)
{
    static const Member<NfeTotals, Currency> amounts[] = {
        {"vProd", &NfeTotals::vProd}, {"vFrete", &NfeTotals::vFrete}, {"vSeg", &NfeTotals::vSeg},
        {"vDesc", &NfeTotals::vDesc}, {"vOutro", &NfeTotals::vOutro}, {"vNF", &NfeTotals::vNF},
        {"vTotTrib", &NfeTotals::vTotTrib}};
    assign(total, amounts, tag, text);
}

// The amounts may lie at different depths below IBSCBSTot, because gIBS, gIBSUF, gIBSMun and gCBS
// are walked as groups too. The tag alone identifies each one.
void readReformTotals(NfeIbsCbsTotals& total, const QString& tag, const QString& text)
{
    static const Member<NfeIbsCbsTotals, Currency> amounts[] = {
        {"vBCIBSCBS", &NfeIbsCbsTotals::vBCIBSCBS}, {"vIBSUF", &NfeIbsCbsTotals::vIBSUF},
        {"vIBSMun", &NfeIbsCbsTotals::vIBSMun},     {"vIBS", &NfeIbsCbsTotals::vIBS},
        {"vCBS", &NfeIbsCbsTotals::vCBS}};
    assign(total, amounts, tag, text);
}

// Layout 3.10 keeps one payment's tPag and vPag in pag itself; 4.00 puts
// each in a detPag: either way a tPag opens the next payment.
void readPayment(QList<NfePayment>& payments, const QString& tag, const QString& text)
{
    if (tag == QLatin1String("tPag")) {
        // For tPag 01, vPag 10.00, tPag 17, vPag 5.50 the list ends with two payments: type 1 with
        // 10.00 and type 17 with 5.50. The values that follow go to the last payment opened.
        payments.append(NfePayment{});
        payments.last().tPag = text.toInt();
    } else if (payments.isEmpty()) {
        // A value before the first tPag has no payment to go to, and last() must not be called on
        // an empty list.
        return;
    } else if (tag == QLatin1String("vPag")) {
        payments.last().vPag = amount(text);
    } else if (tag == QLatin1String("xPag")) {
        payments.last().xPag = text;
    }
}

// Serves a single document: the stream is not rewound, and m_path and m_note keep what was
// gathered.
class NoteReader {
public:
    explicit NoteReader(const QByteArray& xml) : m_reader(xml) {}

    std::optional<NfceStoredNote> read(QString* error)
    {
        // atEnd() is also true after a parse error, so malformed text ends the loop. The end
        // elements seen here belong to groups, since start consumes those of leaves; removing the
        // last name therefore keeps m_path equal to the open groups.
        while (!m_reader.atEnd()) {
            m_reader.readNext();
            if (m_reader.isStartElement())
                start();
            else if (m_reader.isEndElement() && !m_path.isEmpty())
                m_path.removeLast();
        }
        // The parse error is tested first: a file cut off halfway may already have yielded a full
        // key, and its partial note must not be returned.
        QString reason;
        if (m_reader.hasError())
            reason = QStringLiteral("O arquivo não é um XML válido: %1").arg(m_reader.errorString());
        else if (m_note.accessKey.size() != 44)
            reason = QStringLiteral("O arquivo não contém uma NFe.");
        if (!reason.isEmpty()) {
            if (error)
                *error = reason;
            return std::nullopt;
        }
        return m_note;
    }

private:
    // Matches a whole group name at any depth, not just the innermost one, so a text in enderEmit
    // is inside emit as well.
    bool inside(const char* group) const { return m_path.contains(QLatin1String(group)); }

    void start()
    {
        const QString tag = m_reader.name().toString();
        if (tag == QLatin1String("infNFe")) {
            // The Id is "NFe" followed by the key: 47 characters become the 44 that read checks
            // for. A missing Id leaves the key empty and the note is refused.
            m_note.accessKey = m_reader.attributes().value(QLatin1String("Id")).toString().remove(QLatin1String("NFe"));
        } else if (tag == QLatin1String("dest")) {
            // The optional parts are created when their group opens, because leaf dereferences
            // them without a check. An absent group leaves its part unset.
            m_note.document.dest = NfeRecipient{};
        } else if (tag == QLatin1String("det")) {
            // Each det starts a new item, and the product texts that follow go to the last one.
            m_note.document.items.append(NfeItem{});
        } else if (tag == QLatin1String("infNFeSupl")) {
            m_note.document.supplement = NfeSupplement{};
        } else if (tag == QLatin1String("IBSCBSTot")) {
            // Must precede the gIBS case, which writes through this optional; its inside() test
            // guarantees that the totals exist by then.
            m_note.document.total.ibsCbs = NfeIbsCbsTotals{};
        } else if (tag == QLatin1String("gIBS") && inside("IBSCBSTot")) {
            m_note.document.total.ibsCbs->taxed = true;
        }
        m_path.append(tag);
        if (!isLeaf(tag))
            return;
        // An element not listed as a group is swallowed with all its children, their texts run
        // together under the outer tag. This keeps nested names from leaking: the cUF, serie and
        // nNF of a note referenced in NFref do not overwrite those of ide, nor do the tax groups
        // of an item reach the totals.
        const QString text = m_reader.readElementText(QXmlStreamReader::IncludeChildElements);
        m_path.removeLast();  // readElementText consumed the end element
        leaf(tag, text);
    }

    // Only the groups listed here are descended into. To read a tag inside a further group, that
    // group must be added here first, or its contents arrive as one joined text.
    static bool isLeaf(const QString& tag)
    {
        static const QStringList groups{
            QStringLiteral("nfeProc"),  QStringLiteral("NFe"),       QStringLiteral("infNFe"),
            QStringLiteral("ide"),      QStringLiteral("emit"),      QStringLiteral("enderEmit"),
            QStringLiteral("dest"),     QStringLiteral("enderDest"), QStringLiteral("det"),
            QStringLiteral("prod"),     QStringLiteral("imposto"),   QStringLiteral("total"),
            QStringLiteral("ICMSTot"),  QStringLiteral("pag"),       QStringLiteral("detPag"),
            QStringLiteral("infAdic"),  QStringLiteral("infNFeSupl"), QStringLiteral("protNFe"),
            QStringLiteral("infProt"),  QStringLiteral("transp"),    QStringLiteral("Signature"),
            QStringLiteral("NFCe"),     QStringLiteral("IBSCBSTot"), QStringLiteral("gIBS"),
            QStringLiteral("gIBSUF"),   QStringLiteral("gIBSMun"),  QStringLiteral("gCBS")};
        return !groups.contains(tag);
    }

    // The order of the tests matters where groups nest: enderEmit comes before emit and enderDest
    // before dest, as the outer name is in the path too. With emit first, the address texts would
    // be looked up among the issuer's own tags and lost.
    void leaf(const QString& tag, const QString& text)
    {
        NfeDocument& d = m_note.document;
        if (inside("Signature"))
            return;
        if (inside("infProt")) {
            if (tag == QLatin1String("nProt"))
                m_note.status.protocol = text;
            else if (tag == QLatin1String("dhRecbto"))
                m_note.status.authorisedAt = QDateTime::fromString(text, Qt::ISODate);
        } else if (inside("infNFeSupl")) {
            // Line breaks or blanks around the address would otherwise become part of the printed
            // QR code.
            if (tag == QLatin1String("qrCode"))
                d.supplement->qrCode = text.trimmed();
            else if (tag == QLatin1String("urlChave"))
                d.supplement->urlChave = text.trimmed();
        } else if (inside("ide")) {
            readIdentification(d.ide, tag, text);
        } else if (inside("enderEmit")) {
            readAddress(d.issuer.enderEmit, tag, text);
        } else if (inside("emit")) {
            static const Member<NfeIssuer, QString> texts[] = {{"CNPJ", &NfeIssuer::CNPJ},
                                                               {"xNome", &NfeIssuer::xNome},
                                                               {"xFant", &NfeIssuer::xFant},
                                                               {"IE", &NfeIssuer::IE}};
            assign(d.issuer, texts, tag, text);
        } else if (inside("enderDest")) {
            readAddress(d.dest->enderDest, tag, text);
        } else if (inside("dest")) {
            static const Member<NfeRecipient, QString> texts[] = {{"CNPJ", &NfeRecipient::CNPJ},
                                                                  {"CPF", &NfeRecipient::CPF},
                                                                  {"idEstrangeiro", &NfeRecipient::idEstrangeiro},
                                                                  {"xNome", &NfeRecipient::xNome}};
            assign(*d.dest, texts, tag, text);
        } else if (inside("prod")) {
            readProduct(d.items.last().prod, tag, text);
        } else if (inside("ICMSTot")) {
            readTotals(d.total, tag, text);
        } else if (inside("IBSCBSTot")) {
            readReformTotals(*d.total.ibsCbs, tag, text);
        } else if (inside("pag")) {
            // vTroco belongs to the whole payment group, not to one payment, so it is taken out
            // before readPayment.
            if (tag == QLatin1String("vTroco"))
                d.change = amount(text);
            else
                readPayment(d.payments, tag, text);
        } else if (inside("infAdic") && tag == QLatin1String("infCpl")) {
            d.infCpl = text;
        }
    }

    QXmlStreamReader m_reader;
    // Names of the open groups, outermost first; a leaf is on it only while its text is being
    // read.
    QStringList m_path;
    NfceStoredNote m_note;
};

} // namespace

std::optional<NfceStoredNote> NfceStoredNote::read(const QByteArray& xml, QString* error)
{
    return NoteReader(xml).read(error);
}

std::optional<NfceStoredNote> NfceStoredNote::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // An empty file gets this far and is refused by read as invalid XML.
    return read(file.readAll(), error);
}

std::optional<DanfceModel> NfceStoredNote::receipt(QString* error) const
{
    return DanfceModel::build(document, status, error);
}

bool PrintDanfce(const DanfceModel& model, const DanfceSettings& settings, const QString& printerName, QString* error)
{
    // The whole receipt is rendered in memory before the device is written to. The same settings
    // go to both steps, so that layout and printer commands agree.
    const QByteArray bytes = DanfceEscPos::render(DanfceLayout::blocks(model, settings), settings);
    const FileStatus printed = DevicePrinter(printerName).Write(bytes);
    if (!printed && error)
        *error = printed.message();
    return bool(printed);
}

} // namespace pdv
