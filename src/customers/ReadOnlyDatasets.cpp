/*
 * Swaps the insert, edit and delete hooks of the datasets handed to hold for refusing ones, and
 * puts the kept hooks back on destruction.
 */
#include "customers/ReadOnlyDatasets.h"

namespace pdv {

ReadOnlyDatasets::~ReadOnlyDatasets()
{
    for (Held& held : m_held) {
        // The QPointer is null once its dataset has been destroyed; there is nothing to restore
        // then.
        if (!held.dataset)
            continue;
        held.dataset->beforeInsert = std::move(held.beforeInsert);
        held.dataset->beforeEdit = std::move(held.beforeEdit);
        held.dataset->beforeDelete = std::move(held.beforeDelete);
    }
}

bool ReadOnlyDatasets::holds(const Dataset& dataset) const
{
    for (const Held& held : m_held)
        if (held.dataset == &dataset)
            return true;
    return false;
}

void ReadOnlyDatasets::hold(Dataset& dataset)
{
    // A second entry would keep the refusing hooks as if they were the dataset's own, and
    // restoring it last would leave the dataset read-only.
    if (holds(dataset))
        return;
    m_held.append({&dataset, dataset.beforeInsert, dataset.beforeEdit, dataset.beforeDelete});
    const auto refuse = [](Dataset&) { return false; };
    dataset.beforeInsert = refuse;
    dataset.beforeEdit = refuse;
    dataset.beforeDelete = refuse;
}

} // namespace pdv
