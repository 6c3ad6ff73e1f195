#pragma once

#include "ColumnInfo.h"

#include "platform/text/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace pdv {

class Dataset;

// One column of a Dataset, reading and writing the dataset's current row
// (or the row being calculated or filtered). A Field lives as long as its
// dataset's definition; reopening the same select keeps it valid.
//
// Readers never fail: a null reads as 0, the empty text or an invalid date.
// Writers need the dataset in edit or insert state (calculated fields also
// while the dataset calculates) and return false otherwise.
class Field {
public:
    enum class Role { Data, Calculated, Lookup };

    const QString& name() const { return m_name; }
    Role role() const { return m_role; }
    ColumnInfo::Kind kind() const { return m_info.kind; }
    const ColumnInfo& info() const { return m_info; }
    // Characters a text column takes; 0 for other kinds.
    int size() const;

    QVariant value() const;
    bool isNull() const { return value().isNull(); }
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    Currency asCurrency() const;
    QDateTime asDateTime() const;
    QDate asDate() const;

    // Texts longer than the column are cut to its size, as an edit box
    // bound to the column would.
    bool setValue(const QVariant& value);
    bool setString(const QString& value) { return setValue(value); }
    bool setInteger(int value) { return setValue(value); }
    bool setFloat(double value) { return setValue(value); }
    bool setCurrency(const Currency& value) { return setValue(value.toDouble()); }
    bool setDateTime(const QDateTime& value) { return setValue(value); }
    bool clear() { return setValue(QVariant()); }

private:
    friend class Dataset;
    Field(Dataset* owner, QString name, Role role, ColumnInfo info, int storeColumn)
        : m_owner(owner), m_name(std::move(name)), m_role(role), m_info(std::move(info)), m_column(storeColumn)
    {
    }

    Dataset* m_owner;
    QString m_name;
    Role m_role;
    ColumnInfo m_info;
    int m_column; // column in the row store; -1 for looked-up fields

    // Looked-up fields: the value of `m_lookupResult` in the row of
    // `m_lookupDataset` whose `m_lookupKey` equals this dataset's `m_keyField`.
    QString m_keyField;
    Dataset* m_lookupDataset = nullptr;
    QString m_lookupKey;
    QString m_lookupResult;
};

} // namespace pdv
