#include "RecordDefaults.h"

#include "dtmSistema.h"

#include "platform/text/Clock.h"

namespace pdv {

void StampRecord(Dataset& dataset, const dtmSistema& sistema, bool stampUser)
{
    if (stampUser)
        dataset.field(QStringLiteral("ID_USUARIO")).setInteger(sistema.CurrentUserId);
    dataset.field(QStringLiteral("DT_ATUALIZACAO")).setDateTime(Clock::instance().now());
}

bool PostNewMaster(Dataset& master)
{
    if (master.state() != Dataset::State::Insert)
        return true;
    if (!master.post())
        return false;
    return master.edit();
}

void InstallRecordDefaults(Dataset& dataset, dtmSistema& sistema, RecordDefaults d, QString* lastDocumentNumber)
{
    if (dataset.master()) {
        dataset.beforeInsert = [](Dataset& ds) { return PostNewMaster(*ds.master()); };
    }

    dataset.afterInsert = [&sistema, d](Dataset& ds) {
        if (!d.keyField.isEmpty())
            ds.field(d.keyField).setInteger(sistema.NextKey(d.keyCounter));
        for (const auto& [field, value] : d.values)
            ds.field(field).setValue(value);
        if (!d.documentDateField.isEmpty())
            ds.field(d.documentDateField).setDateTime(Clock::instance().today().startOfDay());
        if (d.afterInsert)
            d.afterInsert(ds);
    };

    dataset.beforePost = [&sistema, d, lastDocumentNumber](Dataset& ds) {
        // A key the counter could not give at insert (the connection broke
        // and came back): taken now, and a row is never written without one.
        if (!d.keyField.isEmpty() && ds.state() == Dataset::State::Insert && ds.field(d.keyField).asInteger() == 0) {
            const int key = sistema.NextKey(d.keyCounter);
            if (key == 0)
                return false;
            ds.field(d.keyField).setInteger(key);
        }
        if (!d.codeField.isEmpty() && ds.state() == Dataset::State::Insert) {
            const QString number = sistema.NextDocumentNumber(d.numbering);
            if (lastDocumentNumber)
                *lastDocumentNumber = number;
            if (!number.isEmpty())
                ds.field(d.codeField).setString(number);
        }
        if (d.beforePost && !d.beforePost(ds))
            return false;
        if (d.stamped)
            StampRecord(ds, sistema, d.stampUser);
        return true;
    };
}

} // namespace pdv
