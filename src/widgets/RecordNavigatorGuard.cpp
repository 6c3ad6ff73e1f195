/*
 * Stands between a record navigator's buttons and its dataset. Each press reaches allows() through
 * beforeAction: true lets the navigator carry on with its own action, false stops it. Delete and
 * Refresh answer false even when they succeed, because their work is done here, by deleteRecord()
 * and the window's refresh function. The record's state is read from the navigator's dataset at
 * each press, so the guard keeps no copy of it.
 */
#include "widgets/RecordNavigatorGuard.h"

#include "data/DatasetFields.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/GdsCodes.h"
#include "platform/ui/Dialogs.h"

namespace pdv {

const QString RecordNavigatorGuard::PendingChangesMessage =
    QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR.");
const QString RecordNavigatorGuard::DeleteQuestion = QStringLiteral("Deseja apagar este registro?");
const QString RecordNavigatorGuard::CancelQuestion = QStringLiteral("Deseja cancelar as modificações?");
const QString RecordNavigatorGuard::DependenciesMessage = QStringLiteral(
    "Este registro está sendo utilizado pelo sistema ou contém dependências e não pode ser apagado");

namespace {

bool sameError(const DbError& a, const DbError& b)
{
    return a.code == b.code && a.messages == b.messages && a.statement == b.statement;
}

} // namespace

RecordNavigatorGuard::RecordNavigatorGuard(DatasetNavigator& navigator, std::function<void()> storeTypedText,
                                           std::function<void()> refresh)
    : m_navigator(navigator)
    , m_storeTypedText(std::move(storeTypedText))
    , m_refresh(std::move(refresh))
{
    // The lambda keeps this object's address, so the guard must not be copied or moved once built.
    m_navigator.beforeAction = [this](DatasetNavigator::Button which) { return allows(which); };
}

bool RecordNavigatorGuard::editing() const
{
    return dataset() && isEditing(*dataset());
}

void RecordNavigatorGuard::showPendingChanges() const
{
    Dialogs::instance().message(PendingChangesMessage, Dialogs::Kind::Information);
}

bool RecordNavigatorGuard::allows(DatasetNavigator::Button which)
{
    using B = DatasetNavigator::Button;
    switch (which) {
    case B::First:
    case B::Prior:
    case B::Next:
    case B::Last:
    case B::Insert:
        if (editing()) {
            showPendingChanges();
            return false;
        }
        return true;
    case B::Edit:
        return true;
    case B::Post:
        // Must run before the navigator posts, or text still held by the focused control would be
        // missing from the stored record.
        if (m_storeTypedText)
            m_storeTypedText();
        return true;
    case B::Cancel:
        return Dialogs::instance().confirm(CancelQuestion);
    case B::Delete:
        deleteRecord();
        return false;
    case B::Refresh:
        if (editing()) {
            showPendingChanges();
            return false;
        }
        if (m_refresh)
            m_refresh();
        return false;
    }
    return false;
}

void RecordNavigatorGuard::deleteRecord()
{
    Dataset* ds = dataset();
    if (!ds)
        return;
    // Checked here as well because deleteRecord() is public and can be called without going
    // through allows().
    if (editing()) {
        showPendingChanges();
        return;
    }
    if (ds->isEmpty() || !Dialogs::instance().confirm(DeleteQuestion))
        return;
    // A record that others depend on is refused with the window's own
    // message rather than the engine's integrity text; any other engine
    // error still goes to the program's error handler.
    Connection& connection = ds->connection();
    // Held by value: the same connection is asked again after the deletion, and the two answers
    // are compared.
    const DbError before = connection.lastError();
    bool deleted = false;
    {
        // The inner block ends the quiet scope before report() is called below.
        Connection::QuietScope quiet(connection);
        deleted = ds->deleteRecord();
    }
    if (deleted)
        return;
    const DbError& error = connection.lastError();
    if (!sameError(error, before) && !error.has(gds::ForeignKey)) {
        connection.report(error);
        return;
    }
    Dialogs::instance().message(DependenciesMessage);
}

} // namespace pdv
