#pragma once

#include "Field.h"
#include "RowStore.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace pdv {

class Connection;

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // texts match when they start with the value
};

// A cursor over one select, with every row read into memory at open.
// Writes go to one table by its key columns, with bound parameters: an
// append or insert becomes an INSERT of the table's columns, an edit an
// UPDATE of the columns that changed, a delete a DELETE by key. Each post or
// delete is committed on its own unless the connection has a transaction
// open.
//
// The business rules of the program live in the hooks, called as their
// names say; a Check hook returning false stops the operation quietly and
// leaves the dataset as it was before the call.
//
// A failed write (an engine error, already shown by the connection's error
// handler) returns false and leaves the dataset as a failed post leaves it:
// still in edit or insert state with the values the caller set, so that the
// caller may correct and post again, or cancel.
//
// Locate and lookups use an index built on the loaded rows the first time a
// column is searched, so a bar-code scan over a list of 100 000 products
// costs a hash look-up, not a scan.
class Dataset : public QObject {
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Hook = std::function<void(Dataset&)>;
    using Check = std::function<bool(Dataset&)>;
    using Predicate = std::function<bool(const Dataset&)>;

    explicit Dataset(Connection& connection, const QString& name = {}, QObject* parent = nullptr);
    ~Dataset() override;

    Connection& connection() const { return m_connection; }
    QString name() const { return objectName(); }

    // ---- Definition (takes effect at the next open) ----

    // The select; named parameters (":ID_VENDA") take their values from
    // setParam() or from the master.
    void setSql(const QString& select);
    const QString& sql() const { return m_sql; }
    // The table written by post and delete, and its key columns.
    void setUpdateTable(const QString& table, const QStringList& keyFields);
    const QString& updateTable() const { return m_table; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    // The select of one row: the dataset's select narrowed to its key
    // fields, named as parameters (":ID_ITEM"); same columns, same order.
    // With it, refreshRow() reads back the current row alone.
    void setRowSql(const QString& select) { m_rowSql = select; }
    // The fields the select orders by, ascending, separated by ";". A row
    // read back alone goes where the engine's order puts it (texts compared
    // as the engine compares Windows-1252 texts, nulls first).
    void setSelectOrder(const QString& fields) { m_selectOrder = fields; }

    // Master-detail: this dataset shows the rows whose `detailFields` equal
    // the master's current `masterFields`. The select names them as
    // parameters (":ID_VENDA"); it is reopened whenever the master opens or
    // moves to a row with other master values (a row being typed in it is
    // cancelled then), it closes with its master, and a new row takes the
    // master's values.
    void setMaster(Dataset* master, const QStringList& masterFields, const QStringList& detailFields = {});
    // Off: a closed detail stays closed when its master moves, and only an
    // open one follows. For details that are rarely shown over a master that
    // moves often (the stocks and lots of the product list, which a bar-code
    // scan moves).
    void setOpensWithMaster(bool on) { m_opensWithMaster = on; }
    Dataset* master() const { return m_master; }
    // For a detail whose rows name the master row's own key, which a row
    // being inserted has only just taken from its counter: while the
    // master inserts, the detail shows no rows without asking the engine.
    void setEmptyForNewMasterRow(bool on) { m_emptyForNewMasterRow = on; }

    void addCalculatedField(const QString& name, ColumnInfo::Kind kind, int size = 0);
    void addLookupField(const QString& name, const QString& keyField, Dataset* lookup, const QString& lookupKeyField,
                        const QString& lookupResultField);

    // ---- Hooks ----
    Check beforeInsert;
    Hook afterInsert;
    Check beforeEdit;
    Check beforePost;
    Hook afterPost;
    Check beforeDelete;
    Hook afterDelete;
    Hook afterCancel;
    Hook afterOpen;
    Hook afterScroll;
    // Sets the calculated fields of the row being calculated.
    Hook onCalcFields;

    // ---- Open and close ----
    bool open();
    void close();
    // Reads the rows again and returns to the row with the same key.
    bool refresh();
    // Reads the current row again (joined and computed columns included)
    // and leaves the other rows as they are: what a refresh() after posting
    // one row gives, without reading every row. A full refresh() when there
    // is no row select or the row is gone.
    bool refreshRow();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // ---- Rows (in filter and order) ----
    int recordCount() const { return static_cast<int>(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_current + 1; } // 1-based; 0 when empty
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    // Moving posts a pending edit first; false when that post failed.
    bool first();
    bool last();
    bool next();
    bool prior();
    bool moveTo(int recNo);

    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {})
    {
        return locate(field, QVariantList{value}, options);
    }
    // The value of `resultField` in the first row whose `keyFields` equal
    // `values`, without moving; null when there is none.
    QVariant lookup(const QString& keyFields, const QVariantList& values, const QString& resultField) const;
    // The values of several fields of that row, found once; nulls when
    // there is none.
    QVariantList lookup(const QString& keyFields, const QVariantList& values, const QStringList& resultFields) const;
    // The value of `fieldName` in the row at `recNo` (1-based, in filter and
    // order) without moving, for grids that show every row. Null outside
    // the rows.
    QVariant valueAt(int recNo, const QString& fieldName) const;
    // The same for a field of this dataset, for loops over every row that
    // look their fields up once.
    QVariant valueAt(int recNo, const Field& field) const;
    // A number that moves whenever the rows, their order or their values
    // change (an open, a post, a field set, a delete): whoever keeps
    // something read from the rows knows when to read it again.
    quint64 changeStamp() const { return m_changeStamp; }

    // Client-side filter and order; they apply at once.
    void setFilter(Predicate predicate);
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered && m_filter != nullptr; }
    // Field names separated by ";", each optionally followed by " DESC".
    void setOrder(const QString& fields);
    const QString& order() const { return m_order; }

    // ---- Fields ----
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& fieldAt(int index) { return *m_fields[static_cast<size_t>(index)]; }
    const Field& fieldAt(int index) const { return *m_fields[static_cast<size_t>(index)]; }
    // An unknown name gives a field that reads null and refuses writes, and
    // logs the name so that the mistake shows.
    Field& field(const QString& name);
    const Field& field(const QString& name) const;
    Field* findField(const QString& name) const;
    QVariant value(const QString& name) const { return field(name).value(); }

    // ---- Editing ----
    bool append();
    bool insert();
    bool edit();
    bool post();
    void cancel();
    bool deleteRecord();
    // Posts a pending edit or insert; true when nothing is pending.
    bool checkBrowseMode();

signals:
    void stateChanged();
    // Rows were read, filtered, ordered, added or removed.
    void rowsReset();
    void currentChanged(int recNo);
    // A value of the row at `recNo` changed.
    void rowChanged(int recNo);

private:
    friend class Field;

    int activeRow() const; // the store row a Field reads
    QVariant readField(const Field& f) const;
    bool writeField(Field& f, const QVariant& value);

    void defineFields(const QList<ColumnInfo>& columns);
    int calculatedFieldCount() const;
    // An open that found no rows, with the fields of the last open.
    bool openEmpty();
    // Browse state over the rows in the store, on the first.
    void showRows();
    void rebuildView(int keepRow);
    void setCurrent(int viewIndex, bool notify = true);
    void calculate(int row);
    void dropIndexes();
    QString indexKey(int row, const std::vector<const Field*>& fields, bool fold) const;
    QString valuesKey(const QVariantList& values, bool fold) const;
    int findRow(const std::vector<const Field*>& fields, const QVariantList& values, LocateOptions options) const;
    std::vector<const Field*> fieldList(const QString& names) const;
    QVariantList keyValues(int row) const;
    bool writeInsert(int row);
    bool writeUpdate(int row);
    void refreshDetails(bool force);
    QVariant parameterValue(const QString& name) const;
    QVariantList masterValues() const;
    // Where `row` goes in the view (which lacks it) by the select order;
    // `stayAt` is tried first.
    int selectOrderPosition(int row, int stayAt = -1) const;
    bool startInsert(bool atEnd);
    void setState(State s);
    void addRowAtCurrent(bool atEnd);

    Connection& m_connection;
    QString m_sql;
    QString m_table;
    QStringList m_keyFields;
    QHash<QString, QVariant> m_params;
    QString m_rowSql;
    QString m_selectOrder;

    Dataset* m_master = nullptr;
    QStringList m_masterFields;
    QStringList m_detailFields;
    std::vector<Dataset*> m_details;
    bool m_opensWithMaster = true;
    bool m_emptyForNewMasterRow = false;
    // The master's values this detail was last opened for: a master moving
    // to another row with the same key does not read the detail again.
    QVariantList m_openedFor;

    struct ExtraField {
        QString name;
        Field::Role role;
        ColumnInfo::Kind kind;
        int size;
        QString keyField;
        Dataset* lookup;
        QString lookupKey;
        QString lookupResult;
    };
    std::vector<ExtraField> m_extraFields;

    std::vector<std::unique_ptr<Field>> m_fields;
    QList<ColumnInfo> m_columns; // of the last open
    QHash<QString, int> m_fieldIndex; // upper-cased name -> index in m_fields
    // Field lists of locates, look-ups and the select order, by their text:
    // a look-up in a loop over every row parses its names once. Emptied
    // whenever the fields are defined again.
    mutable QHash<QString, std::vector<const Field*>> m_fieldLists;
    std::unique_ptr<Field> m_missingField;

    RowStore m_store;
    std::vector<int> m_view; // store rows in filter and order
    int m_current = -1;      // index in m_view
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Inactive;
    mutable int m_calcRow = -1; // row being calculated, filtered or indexed
    int m_calculationDue = -1;  // row whose calculated fields wait for a read
    QSet<int> m_released;       // rows deleted or cancelled since the open
    QVariantList m_original; // values of the row being edited

    Predicate m_filter;
    bool m_filtered = false;
    QString m_order;

    // Locate indexes, per field list (and case folding): key text -> the
    // first view position holding it. Built on first use, dropped whenever
    // rows, their order or their values change.
    mutable QHash<QString, QHash<QString, int>> m_indexes;
    quint64 m_changeStamp = 0;
};

} // namespace pdv
