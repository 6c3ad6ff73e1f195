#pragma once

#include "platform/db/Dataset.h"

#include <QList>
#include <QPointer>

namespace pdv {

// Makes datasets of the data modules read-only while it lives: append,
// insert, edit and delete are refused quietly (false), as a Check hook
// refuses. The hooks the modules installed are kept and put back on
// destruction, so the datasets leave as they came. The datasets must not
// get other hooks meanwhile.
class ReadOnlyDatasets {
public:
    ReadOnlyDatasets() = default;
    ~ReadOnlyDatasets();
    ReadOnlyDatasets(const ReadOnlyDatasets&) = delete;
    ReadOnlyDatasets& operator=(const ReadOnlyDatasets&) = delete;

    // Not owned; a dataset already held is not taken twice.
    void hold(Dataset& dataset);
    bool holds(const Dataset& dataset) const;

private:
    struct Held {
        QPointer<Dataset> dataset;
        Dataset::Check beforeInsert;
        Dataset::Check beforeEdit;
        Dataset::Check beforeDelete;
    };
    QList<Held> m_held;
};

} // namespace pdv
