#pragma once

// What the workers that play a point of sale killed half-way share: the
// sale they are given, read into the store module's sale datasets, and the
// death itself.

#include "data/dtmStore.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace pdv::test {

// Says `line` on the standard output for the test, then dies as a killed
// process does: no destructor, no detach, no commit or rollback of what is
// pending — the engine finds the attachment dead on the next attach.
[[noreturn]] inline void dieSaying(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
    std::raise(SIGKILL);
    std::_Exit(99); // not reached: SIGKILL cannot be caught
}

// The sale `id` as the only row of the store module's sale dataset.
inline bool openSale(dtmStore& store, int id)
{
    Dataset& sales = store.tblVendas;
    sales.close();
    sales.setSql(QStringLiteral("SELECT * FROM STR_VENDAS WHERE ID_VENDA = :ID_VENDA"));
    sales.setParam(QStringLiteral("ID_VENDA"), id);
    return sales.open() && sales.recordCount() == 1;
}

} // namespace pdv::test
