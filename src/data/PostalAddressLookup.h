#pragma once

#include <QString>

#include <optional>

// The address a postal code names: what the customer window copies into a
// customer's main address.
struct PostalAddress {
    QString street;   // street type abbreviation + " " + street name, trimmed
    QString district;
    QString city;
    QString state;    // two-letter abbreviation
};

// Looks a postal code up. The customer window knows only this; the postal
// database module answers it in the program, a table in memory in tests.
class PostalAddressLookup {
public:
    virtual ~PostalAddressLookup() = default;

    // False when the postal database could not be opened: the window then
    // says "Arquivo de CEP não disponível" and goes on without it.
    virtual bool isAvailable() const = 0;

    // The address of an eight-digit postal code; nothing when it is unknown.
    virtual std::optional<PostalAddress> find(const QString& digits) = 0;
};
