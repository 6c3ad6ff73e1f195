/*
 * Walks a folder's files one at a time and ties production notes to the sales of the range, by
 * protocol or, once the authority has confirmed them, by number. next() loops through the notes it
 * can settle at once and returns when one needs an answer; the confirmer's callback then handles
 * that note and calls next() again, with m_done holding the place in the list. Marks are indexes
 * into m_sales, and the result methods combine the two, so their figures are complete only after
 * finished().
 */
#include "fiscal/IssuedNotesVerification.h"

#include "fiscal/NfceService.h"
#include "fiscal/NoteFiling.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"

#include "platform/text/FormatFloat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace pdv {

namespace {
Q_LOGGING_CATEGORY(lcVerification, "pdv.fiscal.verification")
} // namespace

IssuedNotesVerification::IssuedNotesVerification(DataModules& modules, NfceService& service, QObject* parent)
    : QObject(parent)
    , m_modules(modules)
    , m_service(service)
{
}

IssuedNotesVerification::~IssuedNotesVerification() = default;

void IssuedNotesVerification::setConfirmationPacing(int attempts, std::chrono::milliseconds pause)
{
    // Both values are read when start() builds the confirmer, so a change made during a pass takes
    // effect with the next one.
    m_attempts = attempts;
    m_pause = pause;
}

bool IssuedNotesVerification::start(const QString& folder, const QDate& start, const QDate& end)
{
    if (m_running)
        return false;
    // The sales are opened into a local first: when that fails, the sales, marks and totals of the
    // previous pass stay as they were.
    auto sales = std::make_unique<RangeSales>(m_modules.sistema->connection(), m_modules.sistema->CurrentUserId);
    if (!sales->open(start, end))
        return false;
    m_sales = std::move(sales);
    m_confirmer = std::make_unique<NoteConfirmer>(m_service, m_attempts, m_pause);
    m_folder = QDir::cleanPath(folder);
    // The list is taken once and holds files only, so copies written to the sub-folders during the
    // pass are not visited by it.
    m_files = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    m_done = 0;
    // The old marks index the previous sales list, so they have to go whenever m_sales is
    // replaced.
    m_marked.clear();
    m_notFound.clear();
    m_salesTotal = Currency();
    m_xmlTotal = Currency();
    m_unconfirmed = 0;
    m_running = true;
    // Later, so that the caller is ready for the signals.
    QTimer::singleShot(0, this, &IssuedNotesVerification::next);
    return true;
}

void IssuedNotesVerification::next()
{
    while (m_done < m_files.size()) {
        // m_done moves on before the file is handled: progress starts at 1, and a resumed next()
        // begins with the following file.
        const QString path = m_folder + QLatin1Char('/') + m_files[m_done++];
        emit statusChanged(QString());
        emit progressed(m_done, int(m_files.size()));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcVerification) << "kept note not readable:" << path;
            continue;
        }
        const QByteArray text = file.readAll();
        const KeptNoteFacts facts = KeptNoteFacts::read(text);
        if (!facts.production)
            continue;
        if (facts.hasProtocol()) {
            copyInto(QStringLiteral("nProt"), path, text);
            // The note's total counts before its sale is looked up, so the XML total also includes
            // notes that end up in the not-found lines.
            m_xmlTotal += facts.total;
            const int sale = m_sales->findByProtocol(facts.protocol);
            if (sale >= 0) {
                match(sale, facts);
            } else {
                // Six lines per note, which readers of the list rely on. The first ten characters
                // of a dhEmi are its yyyy-MM-dd part, without time and offset.
                m_notFound << facts.protocol << facts.accessKey << facts.number
                           << FormatFloat(QStringLiteral("0.00"), facts.total) << facts.emission.left(10)
                           << QStringLiteral("----------------------------");
            }
            continue;
        }
        emit statusChanged(QStringLiteral("Consultando..."));
        // The callback takes its own copies of path, text and facts, because the locals of this
        // loop are gone once next() has returned.
        m_confirmer->confirm(facts.accessKey, [this, path, text, facts](const NoteConfirmation& confirmation) {
            confirmed(path, text, facts, confirmation);
            next();
        });
        // m_running stays true while the answer is awaited, so start() keeps refusing until a
        // later next() reaches the end of the list.
        return;
    }
    m_running = false;
    emit finished();
}

void IssuedNotesVerification::confirmed(const QString& path, const QByteArray& text, const KeptNoteFacts& facts,
                                        const NoteConfirmation& confirmation)
{
    emit statusChanged(QStringLiteral("Verificando..."));
    const QString fileName = QFileInfo(path).fileName();
    switch (confirmation.situation) {
    case NoteSituation::Authorised: {
        QString error;
        if (!WriteNoteCopy(m_folder + QStringLiteral("/Autorizados"), fileName,
                           ConfirmedNoteText(text, facts, confirmation.answer), &error))
            qCWarning(lcVerification).noquote() << "confirmed note not filed:" << error;
        m_xmlTotal += facts.total;
        // The file had no protocol to search by, so the note's number is the link to the sale
        // here.
        const int sale = m_sales->findByNumber(facts.numberValue());
        if (sale < 0) {
            qCInfo(lcVerification) << "confirmed note" << facts.accessKey << "has no sale numbered" << facts.number;
            return;
        }
        // The mark depends on the write: a sale that could not take the protocol and key stays
        // unmarked and out of the sales total, although the note already counts in the XML total.
        if (m_sales->write(sale, {{QStringLiteral("CD_NFE_PROTOCOLO"), confirmation.answer.nProt},
                                  {QStringLiteral("CD_NFE_CHAVE"), facts.accessKey}}))
            match(sale, facts);
        return;
    }
    case NoteSituation::Cancelled:
    case NoteSituation::NotAuthorised:
        qCInfo(lcVerification) << "note" << facts.accessKey << "not authorised, cStat" << confirmation.answer.cStat;
        // The text is copied as it was read, since there is no authorisation to add to it.
        copyInto(QStringLiteral("Falhas"), path, text);
        return;
    case NoteSituation::Unanswered:
    case NoteSituation::Throttled:
        qCWarning(lcVerification).noquote() << "note" << facts.accessKey << "left unconfirmed after"
                                            << confirmation.attempts << "attempts:" << confirmation.answer.detail;
        // Neither the file nor a sale has been touched, so a later pass over the folder asks about
        // this note again.
        ++m_unconfirmed;
        return;
    }
}

void IssuedNotesVerification::match(int saleIndex, const KeptNoteFacts&)
{
    // Two files can lead to the same sale. Its total is added once: two notes for a sale of 50.00
    // add 50.00, not 100.00.
    if (m_marked.contains(saleIndex))
        return;
    m_marked.insert(saleIndex);
    m_salesTotal += m_sales->sales()[saleIndex].total;
}

void IssuedNotesVerification::copyInto(const QString& subFolder, const QString& path, const QByteArray& text)
{
    QString error;
    if (!WriteNoteCopy(m_folder + QLatin1Char('/') + subFolder, QFileInfo(path).fileName(), text, &error))
        qCWarning(lcVerification).noquote() << "copy not made:" << error;
}

IssuedNotesVerification::Totals IssuedNotesVerification::totals() const
{
    Totals totals;
    totals.sales = m_salesTotal;
    totals.xml = m_xmlTotal;
    // m_sales is null until a first start() succeeds; the protocol total is then zero. With sales
    // of 300.00 carrying a protocol and 250.00 of them matched, difference() gives 50.00.
    if (m_sales)
        for (const RangeSales::Sale& sale : m_sales->sales())
            if (sale.hasProtocol())
                totals.protocol += sale.total;
    return totals;
}

QList<RangeSales::Sale> IssuedNotesVerification::salesWithoutNote() const
{
    // The loop goes by index, not by element, because m_marked knows a sale only by its position
    // in the list.
    QList<RangeSales::Sale> sales;
    if (m_sales)
        for (int i = 0; i < m_sales->sales().size(); ++i)
            if (m_sales->sales()[i].hasProtocol() && !m_marked.contains(i))
                sales << m_sales->sales()[i];
    return sales;
}

QList<RangeSales::Sale> IssuedNotesVerification::verifiedSales() const
{
    QList<RangeSales::Sale> sales;
    if (m_sales)
        for (int i = 0; i < m_sales->sales().size(); ++i)
            if (m_marked.contains(i))
                sales << m_sales->sales()[i];
    std::stable_sort(sales.begin(), sales.end(), [](const RangeSales::Sale& a, const RangeSales::Sale& b) {
        // Only the day is compared first; sales of the same day are ordered by number, whatever
        // their time.
        if (a.date.date() != b.date.date())
            return a.date < b.date;
        bool okA = false, okB = false;
        const qint64 na = a.nfce.toLongLong(&okA), nb = b.nfce.toLongLong(&okB);
        // Compared as numbers, 9 comes before 10; as text "10" would come first. Text order is the
        // fallback when either value is not a number.
        return okA && okB ? na < nb : a.nfce < b.nfce;
    });
    return sales;
}

} // namespace pdv
