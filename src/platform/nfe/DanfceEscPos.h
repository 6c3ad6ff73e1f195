#pragma once

#include "platform/nfe/DanfceLayout.h"
#include "platform/nfe/DanfceSettings.h"

#include <QByteArray>
#include <QList>

namespace pdv {

// The receipt as ESC/POS bytes for a thermal receipt printer: font A at
// `columns` (48 on 80 mm paper) for the header, totals and messages, the
// condensed font B at `condensedColumns` (64) for the items, the access key
// and the additional information; the QR code by the printer's own GS ( k
// command, level M; then a feed and a partial cut. The logo is not sent:
// receipt printers keep their own in memory.
class DanfceEscPos {
public:
    static QByteArray render(const QList<DanfceBlock>& blocks, const DanfceSettings& settings);
};

} // namespace pdv
