/*
 * Logs an unhandled error and then shows it, so a log that cannot be written never hides the
 * message.
 */
#include "core/ApplicationExceptionHandler.h"

#include "platform/ui/Dialogs.h"

#include <QLoggingCategory>

// Defined in DatabaseErrorHandler.cpp; both handlers log under "pdv.errors".
Q_DECLARE_LOGGING_CATEGORY(lcErrors)

namespace pdv {

ApplicationExceptionHandler::ApplicationExceptionHandler(const ErrorLog& log, std::function<ErrorLogContext()> context)
    : m_log(log)
    , m_context(std::move(context))
{
}

void ApplicationExceptionHandler::handle(const QString& message) const
{
    QString failure;
    if (!m_log.append(m_context ? m_context() : ErrorLogContext{}, message, &failure))
        qCWarning(lcErrors).noquote() << "cannot write the error log:" << failure;
    Dialogs::instance().message(QLatin1Char('\r') + message + QLatin1Char('\r'), Dialogs::Kind::Plain);
}

} // namespace pdv
