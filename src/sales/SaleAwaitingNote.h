#pragma once

#include <QString>

namespace pdv {

class Dataset;

// A sale whose NFC-e left the counter and no answer said what became of it:
// it keeps the note's access key (CD_NFE_CHAVE), has no protocol and is
// still waiting ("A"). The signed note may be authorised at the authority
// as it stands, so the sale must stay exactly as the note has it until the
// note is settled: its items and receivables are not changed on the sale
// screen; the cashier may only try again (the note is consulted first) or
// leave it waiting for the pending-notes panel.
class SaleAwaitingNote {
public:
    static bool Applies(const Dataset& sale);

    // Why a change of the sale is refused meanwhile.
    static const QString ChangeRefused;
};

} // namespace pdv
