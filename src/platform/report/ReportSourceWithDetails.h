#pragma once

#include "ReportDataSource.h"

#include <QHash>

namespace pdv {

// The rows of a master source together with named detail lists for the
// layout's sub-reports: a customer with its references and purchases. The
// rows and fields are the master's; detailSource() gives the lists.
//
// The sources are not owned and must outlive this one.
class ReportSourceWithDetails : public ReportDataSource {
public:
    // A null master is a report without rows.
    explicit ReportSourceWithDetails(const ReportDataSource* master) : m_master(master) {}

    // Names `source` for the sub-reports whose ReportSubReport::source is
    // `name`; a second call with the same name replaces the first.
    void addDetail(const QString& name, const ReportDataSource* source) { m_details.insert(name, source); }

    int rowCount() const override { return m_master ? m_master->rowCount() : 0; }
    QVariant value(int row, const QString& field) const override
    {
        return m_master ? m_master->value(row, field) : QVariant();
    }
    // The master's fields, then those of each detail list not already
    // named, so that the designer offers them all.
    QStringList fieldNames() const override;
    const ReportDataSource* detailSource(const QString& name) const override { return m_details.value(name); }

private:
    const ReportDataSource* m_master;
    QHash<QString, const ReportDataSource*> m_details;
};

} // namespace pdv
