#pragma once

#include <QString>

namespace pdv {

// The account a message is sent through: the outgoing server, the login and
// the sender shown in the message. A value; nothing is kept between sends.
//
// How the connection is protected:
//   Auto               by the port: 465 implicit TLS ("smtps"); 587
//                      STARTTLS required; any other port (25) STARTTLS
//                      required, except towards this machine (localhost,
//                      127.0.0.0/8, ::1) where it is used when offered.
//   ImplicitTls        TLS from the first byte.
//   StartTls           STARTTLS required: a server that does not offer it
//                      gets no login and no message.
//   StartTlsIfOffered  STARTTLS when the server offers it, plain text
//                      otherwise. Only for an account whose settings say
//                      plain text is acceptable: the password may then
//                      cross the network readable.
// The server's certificate and name are always checked.
struct MailAccount {
    enum class Security { Auto, ImplicitTls, StartTls, StartTlsIfOffered };

    QString host;
    int port = 587;
    QString user;     // empty: no login
    QString password; // never logged nor shown
    QString senderAddress;
    QString senderName;
    Security security = Security::Auto;

    // The protection Auto resolves to for this host and port (the other
    // modes are returned as they are).
    Security effectiveSecurity() const;
    // A server and a sender address are set.
    bool isConfigured() const { return !host.trimmed().isEmpty() && !senderAddress.trimmed().isEmpty(); }
    // True for "localhost" and loopback addresses.
    static bool isLoopbackHost(const QString& host);
    // `text` as a port number; `fallback` when empty, not a number or out of
    // range (the settings keep ports as free text).
    static int portFrom(const QString& text, int fallback);
};

} // namespace pdv
