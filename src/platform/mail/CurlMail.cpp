#include "CurlMail.h"

#include <curl/curl.h>

#include <mutex>

namespace pdv {

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<MailStatus::Code> CommonMailCode(int curlCode)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return MailStatus::Code::CouldNotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return MailStatus::Code::TimedOut;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return MailStatus::Code::TlsFailed;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return MailStatus::Code::LoginFailed;
    case CURLE_ABORTED_BY_CALLBACK:
        return MailStatus::Code::Cancelled;
    default:
        return std::nullopt;
    }
}

} // namespace pdv
