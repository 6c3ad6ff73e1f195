#include "ReportLayoutStore.h"

#include "platform/db/Dataset.h"

namespace pdv {

namespace {
const QString NameField = QStringLiteral("TX_RELATORIO");
const QString LayoutField = QStringLiteral("TL_RELATORIO");
} // namespace

bool ReportLayoutStore::openTable()
{
    return m_table.isActive() ? m_table.refresh() : m_table.open();
}

bool ReportLayoutStore::locate(const QString& templateName)
{
    return m_table.locate(NameField, templateName);
}

ReportLayout ReportLayoutStore::layoutFor(const ReportLayout& builtIn)
{
    if (!openTable())
        return builtIn;
    if (!locate(builtIn.name)) {
        save(builtIn);
        return builtIn;
    }
    ReportLayout stored = builtIn;
    if (!ReportLayout::fromJson(m_table.value(LayoutField).toByteArray(), &stored).ok)
        return builtIn;
    // The row is found by its name, so the name stays the template's even
    // when the stored JSON carries another.
    stored.name = builtIn.name;
    return stored;
}

bool ReportLayoutStore::save(const ReportLayout& layout)
{
    if (!m_table.isActive() && !m_table.open())
        return false;
    const bool found = locate(layout.name);
    if (!(found ? m_table.edit() : m_table.append()))
        return false;
    // The key and the stamps come from the table's record defaults.
    m_table.field(NameField).setString(layout.name);
    m_table.field(LayoutField).setValue(layout.toJson());
    if (m_table.post())
        return true;
    m_table.cancel();
    return false;
}

} // namespace pdv
