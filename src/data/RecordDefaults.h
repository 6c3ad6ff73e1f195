#pragma once

#include "platform/db/Dataset.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace pdv {

class dtmSistema;

// The record-defaults pattern every dataset of the data modules follows:
//
// BeforeInsert (detail datasets): a master row never written is posted
//   first and put back into edit, so a detail row always refers to a master
//   that exists; a failed master post stops the insert.
// AfterInsert: the key from NextKey with the dataset's counter, the fixed
//   defaults, today's date in the document date, then the dataset's own
//   rules (copies from the configuration, the master or other datasets).
// BeforePost: a row being inserted takes its code from NextDocumentNumber
//   when its numbering is automatic (the typed code stays when it is
//   manual); the dataset's own rules; then the user and time stamps.
struct RecordDefaults {
    QString keyField;            // "ID_PEDIDO"; empty: no key of its own
    QString keyCounter;          // NextKey name; the table's name by convention
    QString codeField;           // "CD_PEDIDO"; empty: no document code
    QString numbering;           // NextDocumentNumber name for codeField
    QString documentDateField;   // set to today (00:00:00) on insert
    QList<std::pair<QString, QVariant>> values; // fixed defaults, in order
    bool stampUser = true;       // false: only DT_ATUALIZACAO is stamped
    bool stamped = true;         // false: the table keeps no stamps (SIS_ACESSOS)

    Dataset::Hook afterInsert;   // the dataset's own rules after the pattern's
    Dataset::Check beforePost;   // runs after the code, before the stamps

    // The defaults of a dataset that counts with its table's name.
    static RecordDefaults keyed(const QString& keyField, const QString& table)
    {
        RecordDefaults d;
        d.keyField = keyField;
        d.keyCounter = table;
        return d;
    }
    RecordDefaults& value(const QString& field, const QVariant& v)
    {
        values.append({field, v});
        return *this;
    }
    RecordDefaults& code(const QString& field, const QString& numberingName)
    {
        codeField = field;
        numbering = numberingName;
        return *this;
    }
    RecordDefaults& documentDate(const QString& field)
    {
        documentDateField = field;
        return *this;
    }
};

// Installs the pattern's hooks on `dataset`. `lastDocumentNumber`, when
// given, receives every code the BeforePost hook takes (the module's "last
// document number").
void InstallRecordDefaults(Dataset& dataset, dtmSistema& sistema, RecordDefaults defaults,
                           QString* lastDocumentNumber = nullptr);

// The BeforeInsert step of a detail row: a master row never written is
// posted and put back into edit. True when the master was already written;
// false when its post failed (the detail row must not be inserted). For a
// parent that is not the dataset's master (it lives in a module built later
// and is reached when the hook runs).
bool PostNewMaster(Dataset& master);

// The stamps of every post: ID_USUARIO (unless told otherwise) and
// DT_ATUALIZACAO.
void StampRecord(Dataset& dataset, const dtmSistema& sistema, bool stampUser = true);

} // namespace pdv
