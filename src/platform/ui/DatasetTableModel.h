#pragma once

#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

namespace pdv {

// A read-only grid over a Dataset: one row per row of the dataset (in its
// filter and order), one column per chosen field. It follows the dataset:
// rows read, added or removed reset the grid, a changed value repaints its
// row, and the vertical header marks the current row with "▶".
//
// Values are shown as the program shows them: dates "dd/mm/yyyy",
// date-times with the time, numbers with "," (through the column's
// FormatFloat picture when it has one) and right-aligned.
class DatasetTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        QString field;
        QString caption;   // the field name when empty
        QString picture {}; // FormatFloat picture for numbers, DatePicture for a day; empty: shortest text
    };

    explicit DatasetTableModel(QObject* parent = nullptr);

    // Not owned; the dataset must outlive the model or be replaced first.
    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }

    // Empty: every field of the dataset, captioned with its name.
    void setColumns(const QList<Column>& columns);
    QList<Column> columns() const;
    // The field shown in `column`; empty outside the columns.
    QString fieldAt(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The picture of a timestamp column shown as its day alone.
    static const QString DatePicture;
    // The text a cell shows for `value` with `picture`.
    static QString DisplayText(const QVariant& value, const QString& picture = {});

private:
    void reset();
    void onRowChanged(int recNo);
    void onCurrentChanged(int recNo);
    void onStateChanged();

    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    int m_currentRow = -1; // 0-based row marked in the vertical header
    bool m_active = false;
};

} // namespace pdv
