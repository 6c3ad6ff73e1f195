#pragma once

#include <QString>

#include <optional>

namespace pdv {

struct DataModules;
class Dataset;

// The receipt of store-credit instalments at the counter, without its
// window (movCrediario): the selection of a customer's open instalments and
// the settling of one of them, on the finance module's receivables dataset
// (tblRecebimentos), whose rules decide the situation on post.
//
// The dataset takes the selection while this object lives and gets its
// former selection back when it goes.
//
// Select lists the receivables still open (nothing received) that match
// every criterion given, ordered by due date, then document, so that
// "settle in order" follows the due dates its message speaks of.
//
// SettleCurrent settles the instalment under the cursor, on the point of
// sale's cash date, with the charges of InstalmentCharges. It is refused
// while an instalment listed above it is still open. The instalment is
// taken in one transaction whose first statement writes the amount only
// where nothing was received yet: of two counters settling the same
// instalment, one takes it and the other is told it was received at
// another counter (its list is then selected again). A failure leaves the
// receivable as it was, in the database and in the list.
class StoreCreditReceipts {
public:
    struct Criteria {
        std::optional<int> customerAccount; // ID_PLANOCONTA of the chosen customer
        QString sale;                       // start of CD_CREDITO ("Venda")
        QString document;                   // start of CD_DEBITO ("Duplicata")

        bool isEmpty() const { return !customerAccount && sale.isEmpty() && document.isEmpty(); }
    };

    enum class Outcome {
        Done,            // selected, or settled
        NothingAsked,    // no criterion: nothing happens
        NothingOpen,     // the selection found no open instalment (list closed)
        NoList,          // nothing selected to settle
        NoCashDate,      // the point of sale has no cash date
        EarlierOpen,     // an instalment above the chosen one is still open
        AlreadyReceived, // another counter took it first (list selected again)
        Failed,          // an engine error, already shown by the error handler
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString message; // Portuguese, for the window to show; empty when none
    };

    static const QString NothingOpenMessage;
    static const QString EarlierOpenMessage;
    static const QString AlreadyReceivedMessage;
    static const QString NoCashDateMessage;
    static const QString NoListMessage;

    explicit StoreCreditReceipts(DataModules& modules);
    ~StoreCreditReceipts();
    StoreCreditReceipts(const StoreCreditReceipts&) = delete;
    StoreCreditReceipts& operator=(const StoreCreditReceipts&) = delete;

    Dataset& instalments() const;

    Result Select(const Criteria& criteria);
    Result SettleCurrent();

private:
    bool hasEarlierOpen(int recNo) const;
    void restoreInstalments();

    DataModules& m_modules;
    Criteria m_last;
    QString m_formerSql;
    bool m_wasOpen = false;
};

} // namespace pdv
