#include "platform/nfe/XmlSignatureLibrary.h"

#include "platform/nfe/OpenSslProviders.h"

#include <libxml/parser.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <climits>
#include <mutex>

namespace pdv {
namespace {

thread_local QStringList* t_capture = nullptr;

void collectError(const char* /*file*/, int /*line*/, const char* func, const char* errorObject,
                  const char* errorSubject, int reason, const char* msg)
{
    if (!t_capture)
        return;  // outside a capture nobody asked; keep the terminal quiet
    QString line = QString::fromUtf8(func ? func : "xmlsec");
    if (errorObject && *errorObject)
        line += QStringLiteral(" [") + QString::fromUtf8(errorObject) + QLatin1Char(']');
    if (errorSubject && *errorSubject)
        line += QStringLiteral(" ") + QString::fromUtf8(errorSubject);
    if (msg && *msg)
        line += QStringLiteral(": ") + QString::fromUtf8(msg);
    line += QStringLiteral(" (reason %1)").arg(reason);
    t_capture->append(line);
}

struct StartOutcome {
    bool ok = false;
    QString detail;
};

StartOutcome start()
{
    StartOutcome outcome;
    xmlInitParser();
    OpenSslProviders::ensureLoaded();
    if (xmlSecInit() < 0) {
        outcome.detail = QStringLiteral("xmlSecInit failed");
        return outcome;
    }
    if (xmlSecCheckVersion() != 1) {
        outcome.detail = QStringLiteral("the xmlsec library found at run time differs from the one built against");
        return outcome;
    }
    if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0) {
        outcome.detail = QStringLiteral("xmlsec's OpenSSL back end did not start: ") + OpenSslProviders::takeErrorText();
        return outcome;
    }
    // The authority refuses line feeds and indentation between tags, and
    // xmlsec would otherwise put a line feed between the signature's
    // elements and break base64 values every 64 characters.
    xmlSecSetDefaultLineFeed(BAD_CAST "");
    xmlSecBase64SetDefaultLineSize(INT_MAX / 2);
    // Last: the start-up calls above install xmlsec's own printing callback.
    xmlSecErrorsSetCallback(collectError);
    outcome.ok = true;
    return outcome;
}

} // namespace

bool XmlSignatureLibrary::ensureStarted(QString* detail)
{
    static std::once_flag once;
    static StartOutcome outcome;
    std::call_once(once, [] { outcome = start(); });
    if (!outcome.ok && detail)
        *detail = outcome.detail;
    return outcome.ok;
}

XmlSignatureLibrary::ErrorCapture::ErrorCapture() : m_previous(t_capture)
{
    t_capture = &m_lines;
}

XmlSignatureLibrary::ErrorCapture::~ErrorCapture()
{
    t_capture = m_previous;
}

QString XmlSignatureLibrary::ErrorCapture::text() const
{
    return m_lines.join(QStringLiteral("; "));
}

} // namespace pdv
