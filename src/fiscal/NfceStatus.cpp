/*
 * Two lookups that turn a web service call into something a cashier can read: NfceStatusOf names
 * the step a service stands for, and NfceStatusText gives that step its Portuguese line. Both are
 * pure functions without state. Some steps, such as Receiving, Registry and SendingEmail, have a
 * text but come from no service here.
 */
#include "fiscal/NfceStatus.h"

namespace pdv {

QString NfceStatusText(NfceStatus status)
{
    switch (status) {
    case NfceStatus::ServiceStatus: return QStringLiteral("Verificando Status do servico...");
    case NfceStatus::Sending: return QStringLiteral("Enviando dados da NFe...");
    case NfceStatus::Receiving: return QStringLiteral("Recebendo dados da NFe...");
    case NfceStatus::Consulting: return QStringLiteral("Consultando NFe...");
    case NfceStatus::Cancelling: return QStringLiteral("Enviando cancelamento de NFe...");
    case NfceStatus::Voiding: return QStringLiteral("Enviando pedido de Inutilização...");
    case NfceStatus::ReceiptQuery: return QStringLiteral("Consultando Recibo de Lote...");
    case NfceStatus::Registry: return QStringLiteral("Consultando Cadastro...");
    case NfceStatus::SendingEmail: return QStringLiteral("Enviando Email...");
    // No default label, so a compiler that checks enum switches can point out a step added without
    // a text.
    case NfceStatus::Idle:
    case NfceStatus::Other: break;
    }
    return {};
}

NfceStatus NfceStatusOf(NfeService service)
{
    switch (service) {
    case NfeService::StatusServico: return NfceStatus::ServiceStatus;
    case NfeService::Autorizacao: return NfceStatus::Sending;
    case NfeService::RetAutorizacao: return NfceStatus::ReceiptQuery;
    case NfeService::ConsultaProtocolo: return NfceStatus::Consulting;
    case NfeService::Inutilizacao: return NfceStatus::Voiding;
    case NfeService::RecepcaoEvento: return NfceStatus::Cancelling;
    }
    // A service without a case becomes Other, whose empty text leaves the status window unchanged.
    return NfceStatus::Other;
}

} // namespace pdv
