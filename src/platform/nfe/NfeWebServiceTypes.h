#pragma once

#include <QString>

#include <optional>

namespace pdv {

// The vocabulary shared by the web-service classes: which authority
// environment, which layout generation and which of the six NFC-e services.

// The values are the tpAmb codes of the documents.
enum class NfeEnvironment { Production = 1, Homologation = 2 };

// 3.10 is the layout the program issues; 4.00 is its successor, which the
// authorities' current addresses speak.
enum class NfeLayout { V310, V400 };

enum class NfeService {
    StatusServico,     // consStatServ: is the service up
    Autorizacao,       // enviNFe: send a lot of notes, get a receipt number
    RetAutorizacao,    // consReciNFe: result of a lot by its receipt number
    ConsultaProtocolo, // consSitNFe: situation of one note by access key
    Inutilizacao,      // inutNFe: void unused numbers
    RecepcaoEvento,    // envEvento: events such as the cancellation 110111
};

// The service's name as the address table and the override settings spell
// it: "NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao",
// "NfeConsultaProtocolo", "NfeInutilizacao", "RecepcaoEvento".
QString nfeServiceName(NfeService service);
std::optional<NfeService> nfeServiceFromName(const QString& name);

// "3.10" or "4.00", the versao attribute of the documents of that layout.
QString nfeLayoutVersion(NfeLayout layout);

} // namespace pdv
