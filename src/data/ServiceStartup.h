#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace pdv {

class Connection;

// What the service module puts right in the shop's database when it
// starts. In order:
//
// 1. an empty SRV_CONFIGURACAO gets its single row (ID_CONFIGURACAO 1);
// 2. receivables that older service modules marked "SNF" are relabelled
//    "SRV", the mark of service receivables;
// 3. the numberings "SRV_ORCAMENTOS", "SRV_ORDENS" and "SRV_NOTAS" that have
//    no SIS_NUMERACAO row get one, automatic, continuing from the highest
//    whole-number code already in SRV_ORCAMENTOS, SRV_ORDENS or SRV_NOTAS
//    ("00000" when there is none), so that documents typed by hand before
//    are never numbered twice.
//
// Each step is committed on its own; a second run changes nothing. The
// first step that fails stops the run (its engine error has gone to the
// error handler); the steps before it stay done.
class ServiceStartup {
public:
    ServiceStartup(Connection& connection, std::function<int()> currentUserId);

    bool run();

private:
    // The highest code of `column` in `table` read as a whole number; 0 when
    // no code is one; nullopt when the select failed.
    std::optional<qint64> highestCode(const QString& table, const QString& column);
    bool addConfiguration();
    bool relabelReceivables();
    bool addNumbering(const QString& name, const QString& description, const QString& table, const QString& column);

    Connection& m_connection;
    std::function<int()> m_currentUserId;
};

} // namespace pdv
