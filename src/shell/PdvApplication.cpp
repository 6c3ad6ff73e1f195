/*
 * Puts a catch-all around Qt's event delivery. Each event passes through notify() into Deliver(),
 * which turns an escaped exception into a text and gives it to the stored handler, or to the log
 * when none is set.
 */
#include "shell/PdvApplication.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcApplication, "pdv.application")

namespace pdv {

const QString PdvApplication::UnknownExceptionMessage = QStringLiteral("Erro desconhecido.");

PdvApplication::PdvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

PdvApplication::~PdvApplication() = default;

void PdvApplication::setExceptionHandler(ExceptionHandler handler)
{
    m_handler = std::move(handler);
}

bool PdvApplication::notify(QObject* receiver, QEvent* event)
{
    return Deliver([&] { return QApplication::notify(receiver, event); }, m_handler);
}

bool PdvApplication::Deliver(const std::function<bool()>& deliver, const ExceptionHandler& handler)
{
    // Declared outside the try so that the handler runs after the catch block has ended.
    QString message;
    try {
        return deliver();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = UnknownExceptionMessage;
    }
    // Covers an exception whose what() is an empty text.
    if (message.isEmpty())
        message = UnknownExceptionMessage;
    if (handler)
        handler(message);
    else
        qCCritical(lcApplication).noquote() << "unhandled exception:" << message;
    return false;
}

} // namespace pdv
