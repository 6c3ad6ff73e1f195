#pragma once

#include "SetupOptions.h"
#include "SetupStatus.h"

class QTextStream;

namespace pdv {

// The fiscal pieces of a workstation that the installer names on the
// command line, each optional, in this order:
// - the schema package ("--schemas"): installed as "Schemas" (SchemaPackage),
//   and the layouts it validates are told;
// - the taxpayer's certificate ("--certificate"): it must open with the
//   installation's certificate password (from the installation settings, or
//   PDV_SETUP_CERTIFICATE_PASSWORD when they have none yet), it must belong
//   to the company of the database when one is named, and it is copied
//   owner-only into the certificate store "Certificados"; its serial number
//   becomes "Numero" of "Certificado" and the store's TX_NFE_CERTIFICADO;
// - the authority's address ("--sefaz", "--sefaz-ca"): every NFC-e service at
//   that https address + "/" + service name, in section "EnderecosNFCe", and
//   the authority's root as "AutoridadeCertificadora" of "NFCe".
// A step that fails ends the run with its message; the steps before stay.
class FiscalWorkstation {
public:
    FiscalWorkstation(SetupOptions options, QTextStream& out);

    SetupStatus run();

private:
    SetupStatus installSchemas();
    SetupStatus installCertificate();
    SetupStatus pointAtAuthority();

    SetupOptions m_options;
    QTextStream& m_out;
};

} // namespace pdv
