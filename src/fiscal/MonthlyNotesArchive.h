#pragma once

#include "fiscal/KeptNoteFacts.h"
#include "fiscal/NoteConfirmer.h"
#include "fiscal/RangeSales.h"

#include <QDate>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

namespace pdv {

struct DataModules;
class NfceService;

// Sorts the month folder "NFe/Emitidas/<yyyymm>" before the fiscal summary
// goes to the accountant, file by file in name order:
// - an authorised production note whose protocol a sale of the range
//   carries: the sale gets TP_NFE_XML "S" and the note is filed under
//   "Autorizadas";
// - any other production note is confirmed with the authority
//   (NoteConfirmer): authorised and tied to the sale of its number (compared
//   as numbers), the sale becomes a fiscal sale with protocol, key and
//   TP_NFE_XML "S" and the note, with its protocol, goes to "Autorizadas";
//   authorised without such a sale, to "Desvinculadas"; cancelled or not
//   authorised, to "Falhas"; unanswered, it is filed nowhere;
// - homologation notes and other files are only backed up.
// Every file is copied to "Backup" as it was. The file leaves the month
// folder only after its backup and its filed copy were written and read
// back: a refused write keeps it where it was, to be sorted by a later run.
class MonthlyNotesArchive : public QObject {
    Q_OBJECT
public:
    MonthlyNotesArchive(DataModules& modules, NfceService& service, QObject* parent = nullptr);
    ~MonthlyNotesArchive() override;

    void setConfirmationPacing(int attempts, std::chrono::milliseconds pause);

    // The month folder of `start` under `programFolder` (ends with "/").
    static QString MonthFolder(const QString& programFolder, const QDate& start);

    // Starts sorting `monthFolder` against the sales from `start` to `end`.
    // A missing or empty folder is nothing to sort: finished() follows all
    // the same. False, nothing started, while a run is out or when the sales
    // could not be read.
    bool start(const QString& monthFolder, const QDate& start, const QDate& end);
    bool isRunning() const { return m_running; }

    // After finished(): the files the run processed, and those it had to
    // leave in the month folder (with why, for the user).
    int processed() const { return m_processed; }
    const QStringList& keptBack() const { return m_keptBack; }

signals:
    void statusChanged(const QString& text);
    void progressed(int done, int total);
    void finished();

private:
    void next();
    void confirmed(const QString& fileName, const QByteArray& text, const KeptNoteFacts& facts,
                   const NoteConfirmation& confirmation);
    // Backs up and files `text`, then removes the original.
    void settle(const QString& fileName, const QByteArray& original, const QString& filedFolder,
                const QByteArray& filedText);

    DataModules& m_modules;
    NfceService& m_service;
    int m_attempts = 3;
    std::chrono::milliseconds m_pause{2000};
    std::unique_ptr<NoteConfirmer> m_confirmer;
    std::unique_ptr<RangeSales> m_sales;
    QString m_folder;
    QStringList m_files;
    int m_done = 0;
    int m_processed = 0;
    bool m_running = false;
    QStringList m_keptBack;
};

} // namespace pdv
