#pragma once

// Engine error codes (the "gds" numbers of the Firebird client library) that
// the program reacts to by name. They are the engine's own numbers: never
// renumber them.
namespace pdv::gds {

inline constexpr long Inconsistent = 335544333;        // internal consistency check
inline constexpr long BadDbFormat = 335544335;         // not a valid database
inline constexpr long Deadlock = 335544336;            // update conflict / record in use
inline constexpr long IoError = 335544344;             // file cannot be opened or read
inline constexpr long LockConflict = 335544345;        // lock conflict on no-wait transaction
inline constexpr long UnavailableDatabase = 335544375; // engine not available
inline constexpr long DatabaseCorrupt = 335544404;     // database file corrupt
inline constexpr long ForeignKey = 335544466;          // integrity violation
inline constexpr long LoginFailed = 335544472;         // wrong user name or password
inline constexpr long UpdateConflict = 335544451;      // concurrent update (secondary code)
inline constexpr long UniqueKeyViolation = 335544665;  // duplicate key
inline constexpr long NetworkLookup = 335544704;       // host name not found
inline constexpr long NetworkError = 335544721;        // no server answers
inline constexpr long ConnectionLost = 335544741;      // connection lost
inline constexpr long UniqueKeyDetail = 335545072;     // problematic key value (secondary)
// A connection that broke under a running program: the server restarted or
// shut the attachment down, or the network failed on the way.
inline constexpr long ConnectionLostToServer = 335544648; // connection lost to the server process
inline constexpr long NetworkReadError = 335544726;       // error reading data from the connection
inline constexpr long NetworkWriteError = 335544727;      // error writing data to the connection
inline constexpr long AttachmentShutdown = 335544856;     // connection shut down
inline constexpr long ServerShutdown = 335544971;         // the server is shutting down

} // namespace pdv::gds
