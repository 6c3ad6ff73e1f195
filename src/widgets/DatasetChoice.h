#pragma once

#include "platform/db/Dataset.h"

#include <QComboBox>

namespace pdv {

// A list box over the rows of a dataset: each entry shows `caption` and
// stores `key`; the first entry is empty (nothing chosen).
inline void OfferRows(QComboBox* box, const Dataset& rows, const QString& key, const QString& caption)
{
    box->clear();
    box->addItem(QString(), QVariant());
    for (int recNo = 1; recNo <= rows.recordCount(); ++recNo)
        box->addItem(rows.valueAt(recNo, caption).toString(), rows.valueAt(recNo, key));
}

// Shows the entry that stores `key`, or the empty one.
inline void ChooseRow(QComboBox* box, const QVariant& key)
{
    const int index = key.isNull() ? 0 : box->findData(key);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace pdv
