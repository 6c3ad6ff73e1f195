#pragma once

#include "PostalAddressLookup.h"

#include "platform/db/Connection.h"

#include <QObject>
#include <QString>

namespace pdv {

class IniFile;

// The postal-code data module: a connection of its own to the postal-code
// database (CADLOGRADOURO, CADTIPOSLOG, CADBAIRRO, CADCIDADE, CADESTADO),
// separate from the shop database, read only, that answers the customer
// window's postal-code look-up.
//
// The module connects when it is created. A workstation without a postal
// database (no location configured, a missing file, a server that does
// not answer) simply has no look-up: every engine error of this connection
// is written to the engineers' log, never shown, and leaves the connection
// closed, so that isAvailable() is false from then on and the customer
// window says "Arquivo de CEP não disponível".
class dtmCep : public QObject, public PostalAddressLookup {
    Q_OBJECT

public:
    // Where the workstation keeps the location of its postal database:
    // "Cep" of section "Dados" of the program's "sistema.ini", beside the
    // shop database's "Dir", in the same form (a file name for the embedded
    // engine, "host:path" or "host/port:path" for a server).
    static const QString LocationSection;
    static const QString LocationKey;
    static QString ConfiguredLocation(const IniFile& programIni);

    // Connects to `databaseName` (nothing when it is empty). `password` is
    // the installation's database password, used only by a server.
    explicit dtmCep(const QString& databaseName, const QString& password = {}, QObject* parent = nullptr);
    ~dtmCep() override;

    bool isAvailable() const override;
    // Street = street-type abbreviation + " " + street name; district = the
    // district at the start of the street, within the street's city; city
    // and state of that city. A row missing in any of the four tables
    // leaves its text empty; an unknown postal code gives nothing, and so
    // does an engine error (which also closes the connection).
    std::optional<PostalAddress> find(const QString& digits) override;

    Connection& connection() { return m_connection; }

private:
    class QuietErrors;

    std::unique_ptr<QuietErrors> m_errors;
    Connection m_connection;
};

} // namespace pdv
