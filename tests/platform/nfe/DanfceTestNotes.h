#pragma once

#include "platform/nfe/DanfceModel.h"
#include "platform/nfe/NfeDocument.h"

namespace pdv::test {

// The small note the receipt tests print: the cash sale of NfeTestSupport
// paid with 60,00 (8,20 change), with its QR code and key-lookup address;
// authorised, or issued in offline contingency (tpEmis 9, not authorised).
NfeDocument danfceNote(bool contingency);
DanfceStatus danfceStatus(bool contingency);

} // namespace pdv::test
