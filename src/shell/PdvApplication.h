#pragma once

#include <QApplication>
#include <functional>

namespace pdv {

// The application object of the point-of-sale program. An exception that
// escapes an event handler (a menu entry, a timer, a button) would end the
// program; here it goes to the exception handler instead (log entry and a
// message, then the program goes on), as every error no window handled.
class PdvApplication final : public QApplication {
    Q_OBJECT

public:
    using ExceptionHandler = std::function<void(const QString& message)>;

    PdvApplication(int& argc, char** argv);
    ~PdvApplication() override;

    // Set once the system data module exists; until then an escaped
    // exception only goes to the program's log output.
    void setExceptionHandler(ExceptionHandler handler);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `deliver` and returns its result; an exception escaping it is
    // handed to `handler` with its message and false is returned.
    static bool Deliver(const std::function<bool()>& deliver, const ExceptionHandler& handler);

    // The message for an exception that carries none.
    static const QString UnknownExceptionMessage;

private:
    ExceptionHandler m_handler;
};

} // namespace pdv
