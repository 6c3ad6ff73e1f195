#pragma once

#include "platform/nfe/NfeWebServiceTypes.h"

#include <QString>

#include <functional>

namespace pdv {

// What the NFC-e component is doing while it talks to the authority.
enum class NfceStatus {
    Idle,
    ServiceStatus,
    Sending,
    Receiving,
    Consulting,
    Cancelling,
    Voiding,
    ReceiptQuery,
    Registry,
    SendingEmail,
    Other,  // any other step of the component: shown as it was
};

// The text the cashier reads for `status`; empty for Idle and Other.
QString NfceStatusText(NfceStatus status);

// The step the cashier is told of while `service` is asked.
NfceStatus NfceStatusOf(NfeService service);

// How the component reports its steps; empty means nobody listens.
using NfceStatusCallback = std::function<void(NfceStatus)>;

} // namespace pdv
