#pragma once

#include "platform/nfe/DanfceModel.h"
#include "platform/nfe/DanfceSettings.h"
#include "platform/nfe/NfeDocument.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pdv {

// A note read back from its XML as it was kept (nfeProc with the
// authority's protocol, or a bare signed NFe): what its receipt needs, so a
// stored note can be printed or mailed as it was issued, QR code included.
struct NfceStoredNote {
    NfeDocument document;
    // The authorisation of an nfeProc; empty for a bare NFe.
    DanfceStatus status;
    // The 44 digits of infNFe's Id.
    QString accessKey;

    // nullopt with the reason (Portuguese) when the text is not an NFe.
    static std::optional<NfceStoredNote> read(const QByteArray& xml, QString* error = nullptr);
    static std::optional<NfceStoredNote> load(const QString& path, QString* error = nullptr);

    std::optional<DanfceModel> receipt(QString* error = nullptr) const;
};

// Writes the receipt of `model` (ESC/POS) to the printer device `printerName`.
// False with the reason (Portuguese) in `error`.
bool PrintDanfce(const DanfceModel& model, const DanfceSettings& settings, const QString& printerName,
                 QString* error = nullptr);

} // namespace pdv
