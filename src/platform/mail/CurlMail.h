#pragma once

#include "MailStatus.h"

#include <optional>

namespace pdv {

// What the SMTP sender and the POP3 client share about libcurl: its global
// set-up, which is not thread-safe and must run once before any handle,
// and the codes of the failures both protocols meet in the same way
// (connection, protection, login, time, cancellation). nullopt: the caller
// decides from what its protocol said.
void InitCurlOnce();
std::optional<MailStatus::Code> CommonMailCode(int curlCode);

} // namespace pdv
