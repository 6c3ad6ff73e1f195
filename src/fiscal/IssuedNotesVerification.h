#pragma once

#include "fiscal/KeptNoteFacts.h"
#include "fiscal/NoteConfirmer.h"
#include "fiscal/RangeSales.h"

#include "platform/text/Currency.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <memory>

namespace pdv {

struct DataModules;
class NfceService;

// One verification of the kept notes of a folder against the sales of a
// date range, file by file in name order:
// - an authorised production note (with protocol) is copied to "nProt",
//   its total added to the XML total, and its sale (same protocol) marked
//   as verified; a note whose protocol no sale carries is listed;
// - a production note without protocol is confirmed with the authority by
//   its key (NoteConfirmer): authorised, its copy with the protocol goes to
//   "Autorizados", its sale (same number) gets protocol and key and the
//   mark, and its total counts as for the notes above; cancelled or not
//   authorised, the file is copied to "Falhas"; unanswered, it is left as
//   it is;
// - anything else (homologation notes, other files) is skipped.
// Files are never moved or deleted here; the sorting folders get copies.
//
// The verified mark lives only in this object and is cleared by each start.
class IssuedNotesVerification : public QObject {
    Q_OBJECT
public:
    struct Totals {
        Currency sales;     // VL_TOTAL of the sales matched to a note
        Currency xml;       // vNF of the authorised notes
        Currency protocol;  // VL_TOTAL of the range's sales with a protocol
        Currency difference() const { return protocol - sales; }
    };

    IssuedNotesVerification(DataModules& modules, NfceService& service, QObject* parent = nullptr);
    ~IssuedNotesVerification() override;

    // How often and how far apart a note is asked about (3 tries, 2 s apart
    // unless changed).
    void setConfirmationPacing(int attempts, std::chrono::milliseconds pause);

    // Starts the pass over `folder`'s files. False, nothing started, while a
    // pass runs or when the sales could not be read. finished() follows.
    bool start(const QString& folder, const QDate& start, const QDate& end);
    bool isRunning() const { return m_running; }

    // After finished(): the lines of the notes whose protocol no sale has
    // (protocol, key, number, total, emission, separator per note), the
    // totals, the range's sales with a protocol but no mark, and the
    // marked sales by date and CD_NFCE.
    const QStringList& notFoundLines() const { return m_notFound; }
    Totals totals() const;
    QList<RangeSales::Sale> salesWithoutNote() const;
    QList<RangeSales::Sale> verifiedSales() const;
    // Notes left unconfirmed because the authority did not answer.
    int unconfirmed() const { return m_unconfirmed; }

signals:
    void statusChanged(const QString& text);
    void progressed(int done, int total);
    void finished();

private:
    void next();
    void confirmed(const QString& path, const QByteArray& text, const KeptNoteFacts& facts,
                   const NoteConfirmation& confirmation);
    void match(int saleIndex, const KeptNoteFacts& facts);
    void copyInto(const QString& subFolder, const QString& path, const QByteArray& text);

    DataModules& m_modules;
    NfceService& m_service;
    int m_attempts = 3;
    std::chrono::milliseconds m_pause{2000};
    std::unique_ptr<NoteConfirmer> m_confirmer;
    std::unique_ptr<RangeSales> m_sales;
    QString m_folder;
    QStringList m_files;
    int m_done = 0;
    bool m_running = false;
    QSet<int> m_marked;  // indexes into m_sales
    QStringList m_notFound;
    Currency m_salesTotal;
    Currency m_xmlTotal;
    int m_unconfirmed = 0;
};

} // namespace pdv
