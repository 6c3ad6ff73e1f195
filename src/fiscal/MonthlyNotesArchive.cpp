/*
 * Empties a month folder note by note, sorting the files into sub-folders and recording protocols
 * on the sales. next() decides what it can from the file and the range's sales, and leaves the
 * rest to the confirmer, whose callback goes through confirmed() and then resumes next(). Both end
 * in settle(), which makes the copies and removes the file last. A failed read, copy or removal,
 * or a confirmed note's failed sale update, leaves the file in place and adds a line to
 * m_keptBack.
 */
#include "fiscal/MonthlyNotesArchive.h"

#include "fiscal/NfceService.h"
#include "fiscal/NoteFiling.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

namespace pdv {

namespace {
Q_LOGGING_CATEGORY(lcArchive, "pdv.fiscal.archive")

const QString Authorised = QStringLiteral("Autorizadas");
const QString Failed = QStringLiteral("Falhas");
const QString Untied = QStringLiteral("Desvinculadas");
const QString Backup = QStringLiteral("Backup");
} // namespace

MonthlyNotesArchive::MonthlyNotesArchive(DataModules& modules, NfceService& service, QObject* parent)
    : QObject(parent)
    , m_modules(modules)
    , m_service(service)
{
}

MonthlyNotesArchive::~MonthlyNotesArchive() = default;

void MonthlyNotesArchive::setConfirmationPacing(int attempts, std::chrono::milliseconds pause)
{
    m_attempts = attempts;
    m_pause = pause;
}

QString MonthlyNotesArchive::MonthFolder(const QString& programFolder, const QDate& start)
{
    // The parts are joined without a separator, so programFolder has to end with "/". Only the
    // month of the start date counts: any day of March 2024 gives "NFe/Emitidas/202403".
    return programFolder + QStringLiteral("NFe/Emitidas/") + start.toString(QStringLiteral("yyyyMM"));
}

bool MonthlyNotesArchive::start(const QString& monthFolder, const QDate& start, const QDate& end)
{
    if (m_running)
        return false;
    m_folder = QDir::cleanPath(monthFolder);
    m_files = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    m_done = 0;
    m_processed = 0;
    m_keptBack.clear();
    // An empty folder gets no sub-folders and reads no sales; next() then has nothing to loop
    // over, never touches m_sales and goes straight to finished().
    if (!m_files.isEmpty()) {
        for (const QString& sub : {Authorised, Failed, Untied, Backup})
            QDir().mkpath(m_folder + QLatin1Char('/') + sub);
        auto sales = std::make_unique<RangeSales>(m_modules.sistema->connection(), m_modules.sistema->CurrentUserId);
        if (!sales->open(start, end))
            return false;
        m_sales = std::move(sales);
        m_confirmer = std::make_unique<NoteConfirmer>(m_service, m_attempts, m_pause);
    }
    m_running = true;
    // Queued, so start() has returned before the first signal is emitted, even for an empty
    // folder.
    QTimer::singleShot(0, this, &MonthlyNotesArchive::next);
    return true;
}

void MonthlyNotesArchive::next()
{
    while (m_done < m_files.size()) {
        const QString fileName = m_files[m_done++];
        emit progressed(m_done, int(m_files.size()));
        QFile file(m_folder + QLatin1Char('/') + fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            m_keptBack << QStringLiteral("%1: não pôde ser lido").arg(fileName);
            continue;
        }
        const QByteArray text = file.readAll();
        // Closed before settle() removes the file, because Windows does not delete a file that is
        // still open.
        file.close();
        const KeptNoteFacts facts = KeptNoteFacts::read(text);
        if (!facts.production) {
            // No filing folder is given: a file that is not a production note leaves the month
            // folder with its Backup copy alone.
            settle(fileName, text, {}, {});
            continue;
        }
        // A protocol that no sale of the range carries does not settle the note. It falls through
        // to the confirmation, where the sale is sought by number instead.
        if (facts.hasProtocol()) {
            const int sale = m_sales->findByProtocol(facts.protocol);
            if (sale >= 0) {
                m_sales->write(sale, {{QStringLiteral("TP_NFE_XML"), QStringLiteral("S")}});
                settle(fileName, text, Authorised, text);
                continue;
            }
        }
        emit statusChanged(QStringLiteral("Consultando..."));
        // The file's name, text and facts are captured by value, since the answer is handled
        // outside this loop's scope.
        m_confirmer->confirm(facts.accessKey, [this, fileName, text, facts](const NoteConfirmation& confirmation) {
            emit statusChanged(QString());
            confirmed(fileName, text, facts, confirmation);
            next();
        });
        // The pass is suspended, not over: m_running remains true and finished() waits for the
        // callback to resume the loop.
        return;
    }
    m_running = false;
    emit finished();
}

void MonthlyNotesArchive::confirmed(const QString& fileName, const QByteArray& text, const KeptNoteFacts& facts,
                                    const NoteConfirmation& confirmation)
{
    switch (confirmation.situation) {
    case NoteSituation::Authorised: {
        // Built before the sale is looked up, because the text with the protocol is filed whether
        // or not a sale turns up.
        const QByteArray withProtocol = ConfirmedNoteText(text, facts, confirmation.answer);
        const int sale = m_sales->findByNumber(facts.numberValue());
        if (sale < 0) {
            // Authorised, but without a sale of that number in the range: the note is filed apart
            // and no sale is written.
            settle(fileName, text, Untied, withProtocol);
            return;
        }
        const QString key = confirmation.answer.chNFe.isEmpty() ? facts.accessKey : confirmation.answer.chNFe;
        // The sale is written before the file is moved, because a note that has left the month
        // folder is not listed by a later start().
        if (!m_sales->write(sale, {{QStringLiteral("TP_VENDA"), QStringLiteral("C")},
                                   {QStringLiteral("CD_NFE_PROTOCOLO"), confirmation.answer.nProt},
                                   {QStringLiteral("CD_NFE_CHAVE"), key},
                                   {QStringLiteral("TP_NFE_XML"), QStringLiteral("S")}})) {
            // The sale must learn its protocol: the note waits for the next run.
            m_keptBack << QStringLiteral("%1: a venda não pôde ser atualizada").arg(fileName);
            return;
        }
        settle(fileName, text, Authorised, withProtocol);
        return;
    }
    case NoteSituation::Cancelled:
    case NoteSituation::NotAuthorised:
        qCInfo(lcArchive) << "note" << facts.accessKey << "not authorised, cStat" << confirmation.answer.cStat;
        settle(fileName, text, Failed, text);
        return;
    case NoteSituation::Unanswered:
    case NoteSituation::Throttled:
        qCWarning(lcArchive).noquote() << "note" << facts.accessKey << "not confirmed after" << confirmation.attempts
                                       << "attempts:" << confirmation.answer.detail;
        settle(fileName, text, {}, {});
        return;
    }
}

void MonthlyNotesArchive::settle(const QString& fileName, const QByteArray& original, const QString& filedFolder,
                                 const QByteArray& filedText)
{
    QString error;
    // The backup comes first and holds the text exactly as read; without it nothing else is done
    // to the note.
    if (!WriteNoteCopy(m_folder + QLatin1Char('/') + Backup, fileName, original, &error)) {
        qCWarning(lcArchive).noquote() << "note kept in the month folder:" << error;
        m_keptBack << QStringLiteral("%1: a cópia de segurança não pôde ser gravada").arg(fileName);
        return;
    }
    // A failure here keeps the file in the month folder although its backup has already been made,
    // so a note can be in both places.
    if (!filedFolder.isEmpty()
        && !WriteNoteCopy(m_folder + QLatin1Char('/') + filedFolder, fileName, filedText, &error)) {
        qCWarning(lcArchive).noquote() << "note kept in the month folder:" << error;
        m_keptBack << QStringLiteral("%1: a cópia em \"%2\" não pôde ser gravada").arg(fileName, filedFolder);
        return;
    }
    // Removal is the last step, once the copies asked for have been written, so a failure at an
    // earlier step leaves the source file untouched.
    if (!QFile::remove(m_folder + QLatin1Char('/') + fileName)) {
        m_keptBack << QStringLiteral("%1: não pôde ser retirado da pasta do mês").arg(fileName);
        return;
    }
    // Counts the files that went through every step, whereas m_done counts those taken up; the two
    // differ by the notes kept back.
    ++m_processed;
}

} // namespace pdv
