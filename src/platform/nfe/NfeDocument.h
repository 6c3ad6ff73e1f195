#pragma once

#include "platform/nfe/NfeAccessKey.h"
#include "platform/nfe/NfeIdentification.h"
#include "platform/nfe/NfeIssuer.h"
#include "platform/nfe/NfeItem.h"
#include "platform/nfe/NfePayment.h"
#include "platform/nfe/NfeRecipient.h"
#include "platform/nfe/NfeSupplement.h"
#include "platform/nfe/NfeTechnicalResponsible.h"
#include "platform/nfe/NfeTotals.h"
#include "platform/nfe/NfeTransport.h"
#include "platform/text/Currency.h"

#include <QList>
#include <QString>

#include <optional>

namespace pdv {

// An NFC-e (model 65) as the fiscal component holds it before it becomes
// XML: the groups of the national layout, named by their tags, in a form
// that serves both layouts (3.10 and 4.00). Whoever issues a sale fills it;
// NfeXmlWriter turns it into the XML of a layout, placing each value where
// that layout keeps it.
//
// A plain value: copying is cheap enough for one note and nothing here
// checks the values; the schema validation of the written XML does.
struct NfeDocument {
    NfeIdentification ide;
    // Group emit ("emit" itself is a Qt keyword).
    NfeIssuer issuer;
    std::optional<NfeRecipient> dest;
    QList<NfeItem> items;
    NfeTotals total;
    NfeTransport transp;
    QList<NfePayment> payments;
    // Change given back (vTroco, 4.00 only); written when above zero.
    Currency change;
    QString infAdFisco;
    // Complementary information; its line breaks are written as "|", which
    // the receipt prints as new lines (the layout allows no control
    // characters in texts).
    QString infCpl;
    std::optional<NfeTechnicalResponsible> infRespTec;
    // The QR code and key-lookup address; usually added to the signed XML
    // (NfeXmlWriter::insertSupplement) because the QR code of contingency
    // and of layout 3.10 needs the signature's digest value.
    std::optional<NfeSupplement> supplement;

    // The key parts this document gives: cUF, the year and month of dhEmi,
    // the issuer's CNPJ (digits), mod, serie, nNF, tpEmis and cNF.
    NfeAccessKeyFields accessKeyFields() const;
    // The access key, or nullopt with the reason in `error`.
    std::optional<NfeAccessKey> accessKey(QString* error = nullptr) const;
};

} // namespace pdv
